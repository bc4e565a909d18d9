#!/usr/bin/env bash
# Sourced by the other scripts: a private Wine prefix inside the build tree, quiet Wine,
# Chinese fonts, and a virtual display when there is none.
MOBAN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${MOBAN_WINEPREFIX:-$MOBAN_ROOT/build/wineprefix}"
export WINEDEBUG=-all
export WINEARCH=win64

moban_start_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  local n=${MOBAN_DISPLAY_NUM:-77}
  export DISPLAY=":$n"
  if ! xdpyinfo >/dev/null 2>&1; then
    rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
    # fd 9 is the set-up lock of the callers: the server must not keep it held.
    (Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 9>&- &)
    for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  fi
}

moban_make_prefix() {
  if [ -f "$WINEPREFIX/.moban-ready" ]; then return 0; fi
  mkdir -p "$WINEPREFIX"
  # No Mono or Gecko install prompts while the prefix is made.
  WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1 || true
  wineserver -w
  # Chinese face names resolve to WenQuanYi Micro Hei so Chinese text renders.
  local reg="$WINEPREFIX/moban-fonts.reg"
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    # MOBAN_NO_FACE_REPLACEMENTS=1 leaves them out: a system as a Linux user's own Wine is,
    # or a Windows without the Chinese supplemental fonts.
    if [ "${MOBAN_NO_FACE_REPLACEMENTS:-0}" != 1 ]; then
      printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
      for face in 'SimSun' '宋体' 'SimHei' '黑体' 'NSimSun' '新宋体' 'Microsoft YaHei' '微软雅黑' 'MS Shell Dlg' 'MS Shell Dlg 2' 'Tahoma'; do
        printf '"%s"="WenQuanYi Micro Hei"\r\n' "$face"
      done
    fi
    # No window manager runs on the virtual display: Wine draws the frames itself,
    # so screenshots show captions and Windows' window rectangles match X's.
    printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Decorated"="N"\r\n"Managed"="N"\r\n'
  } | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } > "$reg"
  wine regedit /S "$reg" >/dev/null 2>&1 || true
  wineserver -w
  touch "$WINEPREFIX/.moban-ready"
}

# Wine takes the system's own texts (message-box buttons, common dialogs) from the Unix locale:
# with a Chinese one they read 确定/取消 as on a Chinese Windows. Only the run command uses it; the
# tests keep the default locale, where the ANSI code page is not 936, so a text that reached
# the screen through the system's code page instead of our explicit GBK conversion shows up there.
moban_chinese_locale() {
  if locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
    export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
  else
    echo "wine-env: the locale zh_CN.UTF-8 is missing (scripts/setup.sh makes it); Wine's own texts stay English" >&2
  fi
}
