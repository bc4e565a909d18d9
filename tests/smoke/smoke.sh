#!/usr/bin/env bash
# Starts the real program as a user would: in a fresh folder under Wine, finds its
# window by caption, checks where it is and how big, takes a screenshot, closes it.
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

fail() { echo "smoke: $*"; kill "$pid" 2>/dev/null; exit 1; }

(cd "$RUN" && exec wine "$RUN/moban.exe") &
pid=$!

wid=""
for _ in $(seq 1 120); do
  wid=$(xdotool search --name "^${CAPTION}\$" 2>/dev/null | head -n 1)
  [ -n "$wid" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended before its window appeared"
  sleep 0.5
done
[ -n "$wid" ] || fail "no window captioned $CAPTION"
sleep 1

# xdotool sees Wine's X window; Windows' own rectangle includes the frame.
read -r X Y WIDTH HEIGHT < <(wine "$WININFO" rect "$CAPTION" | tr -d '\r')
echo "smoke: window $wid at ${X},${Y} size ${WIDTH}x${HEIGHT}"
[ "$WIDTH" = 998 ] && [ "$HEIGHT" = 623 ] || fail "expected 998x623, got ${WIDTH}x${HEIGHT}"
[ "$X" = 50 ] && [ "$Y" = 50 ] || fail "expected position 50,50, got ${X},${Y}"

import -window root "$SHOTS/main-window.png"
echo "smoke: screenshot $SHOTS/main-window.png"

# Alt+F4 goes through the window's own close path, as a user's would.
xdotool key --window "$wid" alt+F4 2>/dev/null
for _ in $(seq 1 40); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.25
done
if kill -0 "$pid" 2>/dev/null; then fail "the program did not end when its window was closed"; fi
wait "$pid"; rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc"
rm -rf "$RUN"
echo "smoke: passed"
