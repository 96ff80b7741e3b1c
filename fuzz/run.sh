#!/usr/bin/env bash
# Builds the libFuzzer targets with clang++ into build-fuzz and runs each for
# FUZZ_SECONDS (60 unless set): logwright_fuzz, the whole program on keys,
# logwright_dryrun_fuzz, the dry run on any bytes as a script,
# logwright_call_fuzz, the download receivers on any bytes from a board,
# logwright_key_decoder_fuzz, the terminal's key decoder on any bytes,
# logwright_telnet_fuzz, the telnet decoder of both sides on any bytes, and
# logwright_ansi_fuzz, the board's screen on any bytes in any reads.
# FUZZ_TARGETS picks some of them. New inputs collect in
# build-fuzz/corpus/TARGET, findings in build-fuzz/findings/. Further
# arguments go to libFuzzer, e.g. fuzz/run.sh -jobs=4 -workers=4.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
targets=${FUZZ_TARGETS:-logwright_fuzz logwright_dryrun_fuzz logwright_call_fuzz logwright_key_decoder_fuzz logwright_telnet_fuzz logwright_ansi_fuzz}
CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOGWRIGHT_FUZZ=ON \
  -DLOGWRIGHT_TESTS=OFF -DLOGWRIGHT_WERROR="${LOGWRIGHT_WERROR:-OFF}" >/dev/null
for target in $targets; do
  cmake --build build-fuzz -j "$(nproc 2>/dev/null || echo 2)" --target "$target"
done
mkdir -p build-fuzz/findings
for target in $targets; do
  case $target in
    logwright_fuzz) seeds=fuzz/corpus ;;
    logwright_dryrun_fuzz) seeds=fuzz/dryrun_corpus ;;
    logwright_call_fuzz) seeds=fuzz/call_corpus ;;
    logwright_key_decoder_fuzz) seeds=fuzz/key_decoder_corpus ;;
    logwright_telnet_fuzz) seeds=fuzz/telnet_corpus ;;
    logwright_ansi_fuzz) seeds=fuzz/ansi_corpus ;;
    *) echo "fuzz/run.sh: no such target: $target" >&2; exit 2 ;;
  esac
  mkdir -p "build-fuzz/corpus/$target"
  ./build-fuzz/fuzz/"$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -artifact_prefix=build-fuzz/findings/ -print_final_stats=1 "$@" \
    "build-fuzz/corpus/$target" "$seeds"
done
