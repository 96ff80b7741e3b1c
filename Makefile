# Two commands do all the set-up: `make run` and `make test`; `make check` is
# the quick tier of the tests.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# The runs in tmux, under wine and against lrzsz spend their time waiting on
# the clock, not on the processor, so `make test` runs more of them at once
# than there are cores.
TEST_JOBS ?= $(shell expr $(JOBS) \* 4)

# With mingw-w64 and wine at hand, `make test` also cross-builds the Windows
# build and runs its tests under wine, and the end-to-end runs take in its exe.
WINDOWS_BUILD ?= build-windows
MINGW = x86_64-w64-mingw32
HAVE_WINE := $(shell command -v $(MINGW)-g++-posix >/dev/null 2>&1 && command -v wine >/dev/null 2>&1 && echo yes)
# LOGWRIGHT_WERROR=ON makes every warning of the tests' builds an error, as CI has it.
LOGWRIGHT_WERROR ?= OFF
WERROR_FLAG = -DLOGWRIGHT_WERROR=$(LOGWRIGHT_WERROR)

WINDOWS_EXE_FLAG = -DLOGWRIGHT_WINDOWS_EXE=$(if $(HAVE_WINE),$(abspath $(WINDOWS_BUILD))/logwright.exe)

.PHONY: run build test check asan bench fuzz deb install uninstall clean

build:
	@tools/check-deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target logwright

run: build
	./$(BUILD)/logwright

test:
	@tools/check-deps test
ifeq ($(HAVE_WINE),yes)
	@$(MAKE) --no-print-directory windows-tests-build
endif
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DLOGWRIGHT_TESTS=ON $(WERROR_FLAG) $(WINDOWS_EXE_FLAG) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS)
ifeq ($(HAVE_WINE),yes)
	cd $(WINDOWS_BUILD) && ctest --output-on-failure -j $(JOBS)
endif

# The tests that need neither tmux nor another program beside ours: every
# test but those labelled e2e (the program in tmux) and peer (lrzsz, telnet).
check:
	@tools/check-deps test
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DLOGWRIGHT_TESTS=ON $(WERROR_FLAG) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE 'e2e|peer'

# The program and its manual page under PREFIX (/usr/local unless set), below
# DESTDIR when that is set, as for a package: `make install DESTDIR=/tmp/stage`.
PREFIX ?= /usr/local
install:
	@tools/check-deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target logwright logwright_docs
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --component program

# Takes away what `make install` put, with the same PREFIX and DESTDIR: the
# files an install of this build puts in a scratch directory, each at its
# place under DESTDIR and PREFIX. Directories stay; they may hold others' files.
uninstall:
	@tools/check-deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target logwright logwright_docs
	@scratch=$$(mktemp -d) && trap 'rm -rf "$$scratch"' EXIT && \
	  DESTDIR="$$scratch" cmake --install $(BUILD) --prefix "$(PREFIX)" --component program >/dev/null && \
	  cd "$$scratch" && find . ! -type d | sort | while read -r file; do \
	    target="$(DESTDIR)/$${file#./}"; \
	    if [ -e "$$target" ] || [ -L "$$target" ]; then echo "-- Removing: $$target"; rm -f "$$target"; fi; \
	  done

# The tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
asan:
	@tools/check-deps test
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DLOGWRIGHT_SANITIZE=ON $(WERROR_FLAG) >/dev/null
	@cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS) -LE e2e

bench:
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLOGWRIGHT_BENCH=ON -DLOGWRIGHT_TESTS=OFF >/dev/null
	@cmake --build build-bench -j $(JOBS)
	./build-bench/bench/logwright_bench
	./build-bench/bench/logwright_call_bench

# The Debian package of a Release build: build-release/logwright_3.00-1_amd64.deb.
deb:
	@tools/check-deps
	@cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DLOGWRIGHT_TESTS=OFF >/dev/null
	@cmake --build build-release -j $(JOBS)
	cd build-release && cpack -G DEB

# The whole program and the dry run under libFuzzer, FUZZ_SECONDS each (60 unless set).
fuzz:
	fuzz/run.sh

clean:
	rm -rf build build-asan build-bench build-clang build-fuzz build-release

# The Windows build: a static logwright.exe cross-built with mingw-w64, in
# $(WINDOWS_BUILD)/ (wine runs it here).
WINDOWS_CMAKE = cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release

MINGW_CHECK = command -v $(MINGW)-g++-posix >/dev/null 2>&1 || { echo "logwright: the mingw-w64 compiler is missing; install it with: sudo apt-get install -y g++-mingw-w64-x86-64-posix" >&2; exit 1; }

.PHONY: windows windows-tests-build windows-test clean-windows
windows:
	@$(MINGW_CHECK)
	@$(WINDOWS_CMAKE) >/dev/null
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target logwright

# The exe and the cross-built tests, the wine prefix made once for them all.
windows-tests-build:
	@$(MINGW_CHECK)
	@$(WINDOWS_CMAKE) -DLOGWRIGHT_TESTS=ON $(WERROR_FLAG) >/dev/null
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# Every test of the Windows build that `make test` runs: its own tests under
# wine, and its exe under wine in tmux beside the Unix build, which those runs
# hold it to (so the Unix build's test set-up is needed too).
windows-test: windows-tests-build
	@tools/check-deps test
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DLOGWRIGHT_TESTS=ON -DLOGWRIGHT_WINDOWS_EXE=$(abspath $(WINDOWS_BUILD))/logwright.exe >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target logwright logwright_wine_e2e
	cd $(WINDOWS_BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS) -R '^WineE2e\.'

clean: clean-windows
clean-windows:
	rm -rf $(WINDOWS_BUILD)

# The Windows zip: logwright.exe with the README and the licence, in a folder
# of its own, in $(WINDOWS_BUILD)/.
VERSION := $(shell grep -o 'logwright VERSION [0-9.]*' CMakeLists.txt | cut -d' ' -f3)
WINDOWS_PACKAGE = logwright-$(VERSION)-windows-x64

.PHONY: package-windows
package-windows: windows
	@test -f LICENSE || { echo "logwright: there is no LICENSE file at the top of the source tree, and the zip must carry the licence" >&2; exit 1; }
	@command -v zip >/dev/null 2>&1 || { echo "logwright: zip is missing; install it with: sudo apt-get install -y zip" >&2; exit 1; }
	@rm -rf $(WINDOWS_BUILD)/package $(WINDOWS_BUILD)/$(WINDOWS_PACKAGE).zip
	@mkdir -p $(WINDOWS_BUILD)/package/$(WINDOWS_PACKAGE)
	@$(MINGW)-strip -o $(WINDOWS_BUILD)/package/$(WINDOWS_PACKAGE)/logwright.exe $(WINDOWS_BUILD)/logwright.exe
	@cp README.md LICENSE $(WINDOWS_BUILD)/package/$(WINDOWS_PACKAGE)/
	@cd $(WINDOWS_BUILD)/package && zip -q -X -r ../$(WINDOWS_PACKAGE).zip $(WINDOWS_PACKAGE)
	@echo "$(WINDOWS_BUILD)/$(WINDOWS_PACKAGE).zip"
