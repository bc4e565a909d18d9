#!/usr/bin/env bash
# Installs what is missing, builds every tree and runs every test (native, sanitizers, Wine).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh" native asan win

# Books deleted by the tests go to a recycle bin inside the build tree, not the user's.
export XDG_DATA_HOME="$ROOT/build/xdg-data"
. "$ROOT/scripts/wine-env.sh"
moban_start_display
moban_make_prefix

status=0
for t in native asan win; do
  echo "== testing $t"
  # Wine without a window manager now and then ends a process on an X error from its own
  # window handling (BadWindow while unmapping). A test of the Windows tree that fails is
  # run once more: a fault of ours fails both times.
  repeat=()
  [ "$t" = win ] && repeat=(--repeat until-pass:2)
  (cd "$ROOT/build/$t" && ctest --output-on-failure --timeout 600 "${repeat[@]}") || status=1
done
wineserver -k >/dev/null 2>&1 || true
exit $status
