#!/usr/bin/env bash
# The peak resident memory of a whole run, as /usr/bin/time -v reports it:
# the release binary in an 80 x 25 pseudo-terminal, typed the worked
# example's keys, in a scratch directory.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ ! -x /usr/bin/time ]; then
  echo "peak_rss: /usr/bin/time is missing; install it with: sudo apt-get install -y time" >&2
  exit 2
fi
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLOGWRIGHT_BENCH=ON -DLOGWRIGHT_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc 2>/dev/null || echo 2)" --target logwright logwright_pty_run >/dev/null

root=$(pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
"$root/build-bench/bench/logwright_pty_run" /usr/bin/time -v -o time.txt "$root/build-bench/logwright"
grep -E 'Maximum resident set size|Elapsed \(wall clock\)|Exit status' time.txt
