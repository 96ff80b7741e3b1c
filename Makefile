# Two commands do all the set-up: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run build test asan bench fuzz clean

build:
	@tools/check-deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target logwright

run: build
	./$(BUILD)/logwright

test:
	@tools/check-deps test
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DLOGWRIGHT_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
asan:
	@tools/check-deps test
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DLOGWRIGHT_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS) -LE e2e

bench:
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLOGWRIGHT_BENCH=ON -DLOGWRIGHT_TESTS=OFF >/dev/null
	@cmake --build build-bench -j $(JOBS)
	./build-bench/bench/logwright_bench

# The whole program and the dry run under libFuzzer, FUZZ_SECONDS each (60 unless set).
fuzz:
	fuzz/run.sh

clean:
	rm -rf build build-asan build-bench build-fuzz
