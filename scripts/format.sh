#!/usr/bin/env bash
# Formats every C++ source of the repository with the root .clang-format.
# Usage: scripts/format.sh           rewrite the files in place
#        scripts/format.sh --check   list the files that differ and fail, changing nothing
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
mapfile -d '' files < <(find app backup base bench booksearch cards cli editor export history library services skin tests tools versions wordlists \
  -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if [ "${1:-}" = "--check" ]; then
  status=0
  for f in "${files[@]}"; do
    if ! clang-format --style=file "$f" | cmp -s - "$f"; then
      echo "format.sh: $f differs from clang-format's output (run scripts/format.sh)" >&2
      status=1
    fi
  done
  exit $status
fi
clang-format --style=file -i "${files[@]}"
