#!/usr/bin/env bash
# Installs what is missing, builds the Windows program and starts it under Wine.
# Without a display it runs on a virtual one and saves a screenshot after start-up.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh" win

# The program keeps its files beside itself: run it from its own folder.
OUT="$ROOT/out"
mkdir -p "$OUT"
cp "$ROOT/build/win/moban.exe" "$OUT/"

. "$ROOT/scripts/wine-env.sh"
had_display=0
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then had_display=1; fi
moban_start_display
moban_make_prefix
moban_chinese_locale

cd "$OUT"
if [ $had_display -eq 1 ]; then
  exec wine "$OUT/moban.exe"
fi

wine "$OUT/moban.exe" &
pid=$!
for _ in $(seq 1 60); do
  xdotool search --name "青灯墨伴" >/dev/null 2>&1 && break
  sleep 0.5
done
sleep 2
import -window root "$OUT/screenshot.png"
echo "moban.exe is running on the virtual display $DISPLAY; screenshot after start-up: $OUT/screenshot.png"
echo "Stop it with: kill $pid (or close the window)"
wait $pid
