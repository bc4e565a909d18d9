#!/usr/bin/env bash
# Builds the native tree, the sanitizer tree and the Windows tree.
# Usage: scripts/build.sh [native|asan|win]...   (default: all three)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${MOBAN_JOBS:-$(nproc)}"
trees=("$@")
[ ${#trees[@]} -gt 0 ] || trees=(native asan win)

for t in "${trees[@]}"; do
  dir="$ROOT/build/$t"
  case "$t" in
    native) args=(-DCMAKE_BUILD_TYPE=Release) ;;
    asan)   args=(-DCMAKE_BUILD_TYPE=Debug -DMOBAN_SANITIZE=ON -DMOBAN_BENCH=OFF) ;;
    win)    args=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake") ;;
    *) echo "build.sh: unknown tree $t" >&2; exit 2 ;;
  esac
  [ -f "$dir/build.ninja" ] || cmake -S "$ROOT" -B "$dir" -G Ninja "${args[@]}" >/dev/null
  echo "== building $t"
  cmake --build "$dir" -j "$JOBS"
done
