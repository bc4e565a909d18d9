#!/usr/bin/env bash
# Builds the Windows program and makes the two release packages in dist/:
#   青灯墨伴-<version>-portable.zip   moban.exe, 帮助.mht and 使用说明.txt, nothing else
#   青灯墨伴-<version>-setup.exe      a per-user installer made with NSIS
# Usage: scripts/package.sh [--from BUILD_DIR] [--to OUT_DIR]
#   --from  package an already built Windows tree as it is (no set-up, no build)
#   --to    write the packages there instead of dist/
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
FROM=""
OUT="$ROOT/dist"
while [ $# -gt 0 ]; do
  case "$1" in
    --from) FROM="$2"; shift 2 ;;
    --to) OUT="$2"; shift 2 ;;
    *) echo "package.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

if [ -z "$FROM" ]; then
  "$ROOT/scripts/setup.sh"
  "$ROOT/scripts/build.sh" win
  FROM="$ROOT/build/win"
fi
FROM="$(cd "$FROM" && pwd)"
for f in moban.exe 帮助.mht moban_version.txt; do
  [ -f "$FROM/$f" ] || { echo "package.sh: $FROM/$f is missing; build the Windows tree first" >&2; exit 1; }
done

# The version is the one the build put into the caption and the version resource.
VERSION="$(tr -d '[:space:]' < "$FROM/moban_version.txt")"
IFS=. read -r -a parts <<< "$VERSION"
while [ ${#parts[@]} -lt 4 ]; do parts+=(0); done
VERSION_QUAD="$(IFS=.; echo "${parts[*]:0:4}")"

NAME="青灯墨伴-$VERSION"
STAGE="$(mktemp -d)"
trap 'rm -rf "$STAGE"' EXIT
mkdir -p "$OUT" "$STAGE/files"
cp "$FROM/moban.exe" "$FROM/帮助.mht" "$STAGE/files/"
# Notepad on every Windows reads UTF-8 with a byte-order mark and CR LF line ends.
{ printf '\xef\xbb\xbf'; sed 's/\r*$/\r/' "$ROOT/res/package/使用说明.txt"; } > "$STAGE/files/使用说明.txt"
touch -r "$FROM/moban.exe" "$STAGE/files/"*

# The portable zip: the three files at its top. CMake's zip writer flags the names as UTF-8,
# which Windows' own unpacking reads (Info-ZIP's zip leaves the flag off and the names garble).
ZIP="$OUT/$NAME-portable.zip"
rm -f "$ZIP"
(cd "$STAGE/files" && LC_ALL=C.UTF-8 cmake -E tar cf "$ZIP" --format=zip -- moban.exe 帮助.mht 使用说明.txt)

# The installer. makensis takes Windows-style paths for File; it maps "\" to "/" on Linux.
SETUP="$OUT/$NAME-setup.exe"
SIZE_KB=$(( ($(cat "$STAGE/files/"* | wc -c) + 1023) / 1024 ))
makensis -V2 -INPUTCHARSET UTF8 \
  -DVERSION="$VERSION" -DVERSION_QUAD="$VERSION_QUAD" -DSOURCE="$STAGE/files" \
  -DICON="$ROOT/res/moban.ico" -DSIZE_KB="$SIZE_KB" -DOUTFILE="$SETUP" \
  "$ROOT/res/package/moban.nsi"

echo "package.sh: $ZIP"
echo "package.sh: $SETUP"
