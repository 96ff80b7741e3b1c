#!/usr/bin/env bash
# Builds the libFuzzer target with clang++ into build-fuzz and runs the whole
# program under it for FUZZ_SECONDS (60 unless set). New inputs collect in
# build-fuzz/corpus, findings in build-fuzz/findings/. Further arguments go
# to libFuzzer, e.g. fuzz/run.sh -jobs=4 -workers=4.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOGWRIGHT_FUZZ=ON \
  -DLOGWRIGHT_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc 2>/dev/null || echo 2)" --target logwright_fuzz
mkdir -p build-fuzz/corpus build-fuzz/findings
exec ./build-fuzz/fuzz/logwright_fuzz -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
  -artifact_prefix=build-fuzz/findings/ -print_final_stats=1 "$@" build-fuzz/corpus fuzz/corpus
