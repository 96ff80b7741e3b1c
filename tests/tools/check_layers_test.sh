#!/usr/bin/env bash
# The layer check on small trees of one file each: the includes it must let
# pass and the ones it must name, with their file and line.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
check=$here/tools/check-layers
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
# file under src/ | the include on its line 2 (quoted unless it says) | pass or fail
cases=(
  "screen/primitives.cpp|driver/main_cycle.h|fail"
  "screen/primitives.cpp|platform/video.h|pass"
  "platform/console.cpp|screen/windows.h|fail"
  "platform/pc.cpp|platform/os/files_posix.h|fail"
  "platform/os/files_posix.cpp|platform/errors.h|pass"
  "terminal/curses_screen.cpp|win32/console_cells.h|fail"
  "win32/console_keys.cpp|terminal/key_decoder.h|fail"
  "terminal/terminal_host.cpp|host/live_host.h|pass"
  "dryrun/board.cpp|call/telnet_line.h|fail"
  "call/practice_board.cpp|dryrun/board.h|pass"
  "main.cpp|call/telnet_line.h|pass"
  "script/ask.cpp|driver/screens.h|fail"
  "newlayer/thing.cpp|platform/key.h|fail"
  "script/ask.cpp|nowhere/thing.h|fail"
  "screen/primitives.cpp|<driver/main_cycle.h>|fail"
  "screen/primitives.cpp|<string>|pass"
  "call/connection.cpp|<sys/socket.h>|pass"
  "screen/primitives.cpp|../driver/main_cycle.h|fail"
  "screen/primitives.cpp|./windows.h|pass"
  "driver/title.cpp|../screen/windows.h|pass"
  "screen/tables.inc|driver/main_cycle.h|fail"
  "dryrun/dry_run.cpp|call/live_line.h|fail"
  "run/interpreter.cpp|call/live_line.h|fail"
  "platform/extra/thing.cpp|platform/key.h|fail"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r file include expect <<<"$entry"
  tree=$work/tree
  rm -rf "$tree"
  mkdir -p "$tree/src/$(dirname "$file")"
  cp "$here/ARCHITECTURE.md" "$tree/"
  case $include in
    '<'*) written=$include ;;
    *) written="\"$include\"" ;;
  esac
  printf '// a neighbour first\n#include %s\n' "$written" >"$tree/src/$file"
  output=$("$check" "$tree" 2>&1)
  status=$?
  if [ "$expect" = pass ] && [ $status -ne 0 ]; then
    echo "FAIL: src/$file including $include was refused: $output"
    failures=$((failures + 1))
  elif [ "$expect" = fail ] && { [ $status -ne 1 ] || [[ $output != *"src/$file"* ]]; }; then
    echo "FAIL: src/$file including $include passed or was not named (status $status): $output"
    failures=$((failures + 1))
  fi
done
# The arrow is named at the line of the include.
mkdir -p "$work/tree2/src/screen" && cp "$here/ARCHITECTURE.md" "$work/tree2/"
printf '#include "screen/a.h"\n\n#include "driver/main_cycle.h"\n' >"$work/tree2/src/screen/a.cpp"
output=$("$check" "$work/tree2" 2>&1)
if [[ $output != *'src/screen/a.cpp:3: screen -> driver'* ]]; then
  echo "FAIL: the fault is not named at its line: $output"
  failures=$((failures + 1))
fi
# Spaces after the hash hide nothing.
mkdir -p "$work/tree3/src/screen" && cp "$here/ARCHITECTURE.md" "$work/tree3/"
printf '  #  include   "driver/main_cycle.h"\n' >"$work/tree3/src/screen/a.cpp"
output=$("$check" "$work/tree3" 2>&1)
if [[ $output != *'src/screen/a.cpp:1: screen -> driver'* ]]; then
  echo "FAIL: a spaced include passed: $output"
  failures=$((failures + 1))
fi
# Configuring stops on a folder with no row, and not on the tree as it is.
mkdir -p "$work/tree4/src/platform/extra" && cp "$here/ARCHITECTURE.md" "$work/tree4/"
touch "$work/tree4/src/platform/extra/thing.cpp" "$work/tree4/src/main.cpp"
if output=$(cmake -DROOT="$work/tree4" -P "$here/cmake/layer-folders.cmake" 2>&1) ||
   [[ $output != *'src/platform/extra has no row'* ]]; then
  echo "FAIL: configuring took a folder with no row: $output"
  failures=$((failures + 1))
fi
if ! output=$(cmake -DROOT="$here" -P "$here/cmake/layer-folders.cmake" 2>&1); then
  echo "FAIL: configuring refused the tree as it is: $output"
  failures=$((failures + 1))
fi
[ $failures -eq 0 ] && echo "check-layers: ${#cases[@]} cases and the line number as expected"
exit $((failures > 0))
