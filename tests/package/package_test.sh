#!/usr/bin/env bash
# The release packages as an author meets them. The portable zip holds exactly its three files;
# the installer, run silently under Wine in a fresh prefix of its own, puts the program in the
# per-user programs folder and registers it; the installed program starts and makes its library
# there; a second install refuses while the program runs, then upgrades it keeping the library;
# the uninstaller removes the program and leaves the library byte for byte. Last, Wine under the
# run command's locale names the system's buttons in Chinese.
# Usage: package_test.sh BUILD_DIR PACKAGE_PROBE WININFO
set -u
BUILD="$(cd "$1" && pwd)"
PROBE="$2"
WININFO="$3"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
WORK="$BUILD/package-test"
# A prefix and a home of its own: shortcuts and the prefix's links to the user's folders stay
# in the build tree, and the main tests' prefix never sees an install.
export MOBAN_WINEPREFIX="$(dirname "$BUILD")/package-prefix"
export XAUTHORITY="${XAUTHORITY:-$HOME/.Xauthority}"
export HOME="$(dirname "$BUILD")/package-home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
. "$ROOT/scripts/wine-env.sh"

pid=""
fail() {
  echo "package: $*"
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  wineserver -k >/dev/null 2>&1
  exit 1
}

{ flock 9; moban_start_display; } 9>"$(dirname "$BUILD")/.wine-setup.lock"
wineserver -k >/dev/null 2>&1
rm -rf "$WORK" "$WINEPREFIX" "$HOME"
mkdir -p "$WORK" "$HOME"
moban_make_prefix

"$ROOT/scripts/package.sh" --from "$BUILD" --to "$WORK/dist" >"$WORK/package.log" 2>&1 ||
  { cat "$WORK/package.log"; fail "scripts/package.sh failed"; }
VERSION="$(tr -d '[:space:]' < "$BUILD/moban_version.txt")"
ZIP="$WORK/dist/青灯墨伴-$VERSION-portable.zip"
SETUP="$WORK/dist/青灯墨伴-$VERSION-setup.exe"
[ -f "$ZIP" ] && [ -f "$SETUP" ] || fail "expected $ZIP and $SETUP"

# --- The portable zip: these three files at its top and nothing else.
listing="$(unzip -Z1 "$ZIP" | sort)"
[ "$listing" = "$(printf '%s\n' moban.exe 使用说明.txt 帮助.mht | sort)" ] || fail "the zip holds: $listing"
mkdir -p "$WORK/unzipped"
unzip -q "$ZIP" -d "$WORK/unzipped" || fail "the zip does not unpack"
cmp -s "$WORK/unzipped/moban.exe" "$BUILD/moban.exe" || fail "the zip's moban.exe is not the built one"
cmp -s "$WORK/unzipped/帮助.mht" "$BUILD/帮助.mht" || fail "the zip's 帮助.mht is not the built one"
readme="$WORK/unzipped/使用说明.txt"
[ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "使用说明.txt has no UTF-8 byte-order mark"
grep -q $'\r$' "$readme" || fail "使用说明.txt has no CR LF line ends"
for word in moban.exe 书籍 配置 备份; do grep -q "$word" "$readme" || fail "使用说明.txt does not mention $word"; done
echo "package: the zip holds exactly moban.exe, 帮助.mht and 使用说明.txt"

# --- Helpers over Wine.
probe() { wine "$PROBE" "$@" 2>/dev/null | tr -d '\r'; }
unix_path() { wine winepath -u "$1" 2>/dev/null | tr -d '\r'; }
entry() { probe uninstall | sed -n "s/^$1=//p"; }

# Waits for a window of process $2 (default $pid) whose whole name is $1; prints its X id.
wait_window() {
  local id="" owner="${2:-$pid}"
  for _ in $(seq 1 240); do
    id=$(xdotool search --all --pid "$owner" --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$owner" 2>/dev/null || return 1
    sleep 0.25
  done
  return 1
}
# Answers the message box captioned 提示 with Cancel, as Esc would; retried until it is gone.
cancel_box() {
  for _ in $(seq 1 40); do
    wine "$WININFO" cancel "提示" >/dev/null 2>&1 || return 0
    sleep 0.25
  done
  return 1
}
# Every file and folder below $1 with its checksum, the files the installer puts there left out.
library_state() {
  (cd "$1" && find . -mindepth 1 ! -path ./moban.exe ! -path ./帮助.mht ! -path ./使用说明.txt ! -path ./uninstall.exe \
     -printf '%y %p\n' | sort &&
   find . -type f ! -path ./moban.exe ! -path ./帮助.mht ! -path ./使用说明.txt ! -path ./uninstall.exe -print0 |
     sort -z | xargs -0 -r md5sum)
}

# --- A silent install: the per-user programs folder, shortcuts, the installed-programs entry.
wine "$SETUP" /S >/dev/null 2>&1; rc=$?
[ "$rc" -eq 0 ] || fail "the silent install ended with $rc"
LOCAL="$(unix_path "$(probe folder local-appdata)")"
DIR="${LOCAL%/}/Programs/青灯墨伴"
for f in moban.exe 帮助.mht 使用说明.txt uninstall.exe; do [ -f "$DIR/$f" ] || fail "no $DIR/$f after install"; done
cmp -s "$DIR/moban.exe" "$BUILD/moban.exe" || fail "the installed moban.exe is not the built one"
[ "$(entry DisplayName)" = "青灯墨伴" ] || fail "installed-programs entry: $(probe uninstall)"
[ "$(entry DisplayVersion)" = "$VERSION" ] || fail "installed-programs entry has version '$(entry DisplayVersion)'"
uninstaller="$(entry UninstallString | tr -d '"')"
[ "$(unix_path "$uninstaller")" -ef "$DIR/uninstall.exe" ] || fail "the entry's uninstaller is '$uninstaller'"
[ "$(unix_path "$(entry InstallLocation)")" -ef "$DIR" ] || fail "the entry's folder is '$(entry InstallLocation)'"
START_MENU="$(unix_path "$(probe folder programs)")"
DESKTOP="$(unix_path "$(probe folder desktop)")"
[ -f "${START_MENU%/}/青灯墨伴.lnk" ] || fail "no Start-menu shortcut in $START_MENU"
[ -f "${DESKTOP%/}/青灯墨伴.lnk" ] || fail "no desktop shortcut in $DESKTOP"
echo "package: installed into $DIR and registered"

# The installed .exe names itself as the caption does, carries the icon and the manifest.
info="$(probe version "$(probe folder local-appdata)\\Programs\\青灯墨伴\\moban.exe")"
for line in "ProductName=青灯墨伴" "FileVersion=$VERSION" "ProductVersion=$VERSION" "icon=yes"; do
  grep -qxF "$line" <<< "$info" || fail "version resource: no '$line' in: $info"
done
grep -q 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' <<< "$info" ||
  fail "the manifest does not ask for common controls 6: $info"

# --- The installed program starts from elsewhere and makes its library beside itself.
CAPTION="青灯墨伴 v$VERSION 测试版"
(cd "$WORK" && exec wine "$DIR/moban.exe" >/dev/null 2>&1) &
pid=$!
wait_window "提示" >/dev/null || fail "the installed program showed no first-start question"
cancel_box || fail "the first-start question did not go away"
wait_window "$CAPTION" >/dev/null || fail "the installed program showed no window captioned $CAPTION"
[ -d "$DIR/配置" ] || fail "the installed program made no 配置 beside itself"
echo "package: the installed program runs, captioned $CAPTION"

# While it runs, a second install refuses and leaves everything as it was.
wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\QingDengMoBan' /v DisplayVersion /d 0.9 /f \
  >/dev/null 2>&1 || fail "could not mark the entry"
wine "$SETUP" /S >/dev/null 2>&1; rc=$?
[ "$rc" -ne 0 ] || fail "the installer ran while the program was running"
[ "$(entry DisplayVersion)" = 0.9 ] || fail "the refused install still wrote its entry"
echo "package: the installer refuses while the program runs from its folder (exit code $rc)"

# Closed as the caption's close button does; Cancel on the close question ends the program.
wine "$WININFO" close "$CAPTION" >/dev/null 2>&1 || fail "could not close the window captioned $CAPTION"
wait_window "提示" >/dev/null || fail "no close question"
cancel_box || fail "the close question did not go away"
for _ in $(seq 1 60); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
kill -0 "$pid" 2>/dev/null && fail "the program did not end when its window was closed"
wait "$pid"
pid=""
[ -f "$DIR/配置/a1.ini" ] || fail "the installed program wrote no 配置/a1.ini beside itself"

# The author's own things: a chapter, a backup and a file of their own beside the program.
mkdir -p "$DIR/书籍/长夜"
printf '\xb5\xda\xd2\xbb\xd5\xc2\r\n' > "$DIR/书籍/长夜/第一章.txt"
mkdir -p "$DIR/备份" && printf 'backup' > "$DIR/备份/书库.zip"
printf 'mine' > "$DIR/我的笔记.txt"
library="$(library_state "$DIR")"

# --- An upgrade over it: the program's files replaced, the library kept.
printf 'old help' > "$DIR/帮助.mht"
wine "$SETUP" /S >/dev/null 2>&1; rc=$?
[ "$rc" -eq 0 ] || fail "the upgrade ended with $rc"
cmp -s "$DIR/帮助.mht" "$BUILD/帮助.mht" || fail "the upgrade did not replace 帮助.mht"
[ "$(entry DisplayVersion)" = "$VERSION" ] || fail "the upgrade did not update the entry's version"
[ "$(library_state "$DIR")" = "$library" ] || fail "the upgrade changed the library"
echo "package: an upgrade keeps the library"

# --- A silent uninstall through the registered uninstaller: the program goes, the library stays.
wine "$uninstaller" /S >/dev/null 2>&1
timeout 120 wineserver -w || fail "the uninstaller did not end"
for f in moban.exe 帮助.mht 使用说明.txt uninstall.exe; do [ ! -e "$DIR/$f" ] || fail "$f is still there after uninstall"; done
[ ! -e "${START_MENU%/}/青灯墨伴.lnk" ] || fail "the Start-menu shortcut is still there"
[ ! -e "${DESKTOP%/}/青灯墨伴.lnk" ] || fail "the desktop shortcut is still there"
wine "$PROBE" uninstall >/dev/null 2>&1 && fail "the installed-programs entry is still there"
[ "$(library_state "$DIR")" = "$library" ] || fail "the uninstall changed the library"
echo "package: uninstalled; 书籍, 配置, 备份 and the author's file stay byte for byte"

# --- The run command's locale: the system's own buttons read as on a Chinese Windows.
buttons="$(moban_chinese_locale && probe buttons)"
[ "$buttons" = "确定/取消" ] || fail "under the run command's locale the message-box buttons read '$buttons'"
echo "package: under the run command's locale the system's buttons read $buttons"

wineserver -k >/dev/null 2>&1
echo "package: passed"
