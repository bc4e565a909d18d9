#!/usr/bin/env bash
# Starts the real program as a user would: in a fresh folder under Wine. Sees the
# splash, answers the first-start question, finds the main window by its caption,
# checks where it is and how big, takes screenshots, closes it through the close
# question and reads the files it left.
set -u
EXE="$1"
WININFO="$2"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
. "$ROOT/scripts/wine-env.sh"
mkdir -p "$(dirname "$WINEPREFIX")"
{ flock 9; moban_start_display; moban_make_prefix; } 9>"$(dirname "$WINEPREFIX")/.wine-setup.lock"

CAPTION="青灯墨伴 v1.7 测试版"
SHOTS="${MOBAN_SCREENSHOTS:-$ROOT/build/screenshots}"
mkdir -p "$SHOTS"
RUN="$(mktemp -d)"
cp "$EXE" "$RUN/moban.exe"
pid=""

fail() { echo "smoke: $*"; [ -n "$pid" ] && kill "$pid" 2>/dev/null; exit 1; }

# Waits for a window of this program (process $2, default $pid) whose whole name is $1; prints its X id.
# Wine marks its X windows with the process id, so other programs on the display never match.
wait_window() {
  local id="" owner="${2:-$pid}"
  for _ in $(seq 1 160); do
    id=$(xdotool search --all --pid "$owner" --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$owner" 2>/dev/null || return 1
    sleep 0.25
  done
  return 1
}

(cd "$RUN" && exec wine "$RUN/moban.exe") &
pid=$!

splash=$(wait_window "青灯墨伴") || fail "no splash window"
sleep 0.3
import -window root "$SHOTS/splash.png"
echo "smoke: splash $splash, screenshot $SHOTS/splash.png"

# Answers the message box captioned 提示 with Cancel, as Esc would (or with $1); retried until it is gone.
cancel_box() {
  for _ in $(seq 1 40); do
    wine "$WININFO" "${1:-cancel}" "提示" >/dev/null 2>&1 || return 0
    sleep 0.25
  done
  return 1
}

# Waits until the main window's visibility is $1 (0 shown, 3 hidden).
wait_shown() {
  for _ in $(seq 1 40); do
    wine "$WININFO" shown "$CAPTION" >/dev/null 2>&1
    [ $? -eq "$1" ] && return 0
    sleep 0.25
  done
  return 1
}

# Every file below the folder with its checksum, the program itself left out.
folder_state() {
  (cd "$1" && find . -type f ! -name moban.exe -print0 | sort -z | xargs -0 -r md5sum)
}

question=$(wait_window "提示") || fail "no first-start question"
import -window root "$SHOTS/first-start-question.png"
cancel_box || fail "the first-start question did not go away"

wid=$(wait_window "$CAPTION") || fail "no window captioned $CAPTION"
sleep 1
read -r X Y WIDTH HEIGHT < <(wine "$WININFO" rect "$CAPTION" | tr -d '\r')
echo "smoke: main window $wid at ${X},${Y} size ${WIDTH}x${HEIGHT}"
[ "$WIDTH" = 998 ] && [ "$HEIGHT" = 623 ] || fail "expected 998x623, got ${WIDTH}x${HEIGHT}"
[ "$X" = 50 ] && [ "$Y" = 50 ] || fail "expected position 50,50, got ${X},${Y}"
xdotool search --all --pid "$pid" --name "^青灯墨伴\$" >/dev/null 2>&1 && fail "the splash is still there"
import -window root "$SHOTS/main-window.png"
echo "smoke: screenshot $SHOTS/main-window.png"

# Hidden to the tray (the close question answered OK), then started again from the same
# folder: the second start shows the first window and ends without writing anything.
xdotool key --window "$wid" alt+F4 2>/dev/null
wait_window "提示" >/dev/null || fail "no close question"
cancel_box ok || fail "the close question did not take OK"
wait_shown 3 || fail "the window was not hidden to the tray"
before=$(folder_state "$RUN")
(cd "$RUN" && exec timeout 60 wine "$RUN/moban.exe"); rc=$?
[ "$rc" -eq 0 ] || fail "the second start in the same folder did not end by itself (exit code $rc)"
wait_shown 0 || fail "the second start did not bring the hidden window back"
[ "$(folder_state "$RUN")" = "$before" ] || fail "the second start changed files in the folder"
kill -0 "$pid" 2>/dev/null || fail "the first program ended"
echo "smoke: a second start in the same folder showed the first window and wrote nothing"

# A start from another folder is a program of its own.
RUN2="$(mktemp -d)"
cp "$EXE" "$RUN2/moban.exe"
(cd "$RUN2" && exec wine "$RUN2/moban.exe") &
pid2=$!
wait_window "提示" "$pid2" >/dev/null || { kill "$pid2"; fail "no first-start question in the other folder"; }
cancel_box || fail "the other folder's first-start question did not go away"
wid2=$(wait_window "$CAPTION" "$pid2") || { kill "$pid2"; fail "no main window for the other folder"; }
xdotool key --window "$wid2" alt+F4 2>/dev/null
wait_window "提示" "$pid2" >/dev/null || { kill "$pid2"; fail "no close question in the other folder"; }
cancel_box || fail "the other folder's close question did not go away"
wait "$pid2" || fail "the other folder's program failed"
[ -f "$RUN2/配置/a1.ini" ] || fail "the other folder's program wrote no tree file"
rm -rf "$RUN2"
echo "smoke: a start from another folder ran on its own"

# Closing asks whether to hide to the tray; Cancel (Esc) ends the program.
xdotool key --window "$wid" alt+F4 2>/dev/null
wait_window "提示" >/dev/null || fail "no close question"
cancel_box || fail "the close question did not go away"
for _ in $(seq 1 40); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.25
done
kill -0 "$pid" 2>/dev/null && fail "the program did not end when its window was closed"
wait "$pid"; rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc"

for f in color.ini a1.ini a2.ini; do
  [ -f "$RUN/配置/$f" ] || fail "配置/$f was not written"
done
grep -q $'^\xb4\xce\xca\xfd=1' "$RUN/配置/color.ini" || fail "the first start was not recorded in color.ini"
rm -rf "$RUN"
echo "smoke: passed"
