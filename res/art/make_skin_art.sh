#!/usr/bin/env bash
# Draws the skin's small pictures with ImageMagick: the caption-button glyphs (a white
# glyph with a dark outline on a transparent ground, 26 x 18, the close button 38 x 18)
# and the 131 x 16 strip of check-box pictures (six 21-pixel cells separated by one-pixel
# magenta key columns). The outputs are committed; run this again only to change them.
set -euo pipefail
cd "$(dirname "$0")/.."
OUTLINE='rgba(30,30,30,0.80)'

# glyph OUT WIDTH DRAW...: the same strokes twice, wide and dark, then thin and white.
glyph() {
    local out=$1 width=$2
    shift 2
    convert -size "${width}x18" xc:none -fill none \
        -stroke "$OUTLINE" -strokewidth 3.2 -draw "$*" \
        -stroke white -strokewidth 1.4 -draw "$*" \
        -depth 8 -define png:color-type=6 "$out"
}

glyph skin_help.png 26 "roundrectangle 7,3 18,11 2,2 polyline 10,11 9,15 13,11 line 11,7 14,7"
glyph skin_menu.png 26 "rectangle 7,3 18,14 line 7,6 18,6 line 10,9 15,9 line 10,12 15,12"
glyph skin_minimize.png 26 "line 8,12 17,12"
glyph skin_maximize.png 26 "rectangle 8,4 17,13 line 8,5 17,5"
glyph skin_restore.png 26 "rectangle 10,3 18,10 rectangle 7,7 15,14 line 7,8 15,8"
glyph skin_close.png 38 "line 15,5 23,13 line 23,5 15,13"

# The control strip. Boxes are 14 x 14 at (2, 2) of their cell; ticks are green.
TICK='rgb(93,151,2)'
cell_tick_large() { convert -size 21x16 xc:none -stroke "$TICK" -strokewidth 2.4 -fill none -draw "polyline 4,8 8,12 17,3" "$1"; }
cell_tick_small() { convert -size 21x16 xc:none -stroke "$TICK" -strokewidth 2 -fill none -draw "polyline 5,8 8,11 13,5" "$1"; }
cell_box() { # out border fill
    convert -size 21x16 xc:none -stroke "$2" -strokewidth 1 -fill "$3" -draw "rectangle 2,2 15,15" "$1"
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cell_tick_large "$tmp/1.png"
cell_box "$tmp/2.png" 'rgb(131,146,157)' 'rgb(230,234,237)'
cell_tick_small "$tmp/3.png"
cell_tick_small "$tmp/4.png"
cell_box "$tmp/5.png" 'rgb(144,144,144)' 'rgba(233,233,233,0.75)'
cell_box "$tmp/6.png" 'rgb(131,146,157)' 'rgb(208,216,221)'
convert -size 1x16 xc:'rgb(255,0,255)' "$tmp/key.png"
convert "$tmp/1.png" "$tmp/key.png" "$tmp/2.png" "$tmp/key.png" "$tmp/3.png" "$tmp/key.png" \
    "$tmp/4.png" "$tmp/key.png" "$tmp/5.png" "$tmp/key.png" "$tmp/6.png" +append +repage \
    -depth 8 -define png:color-type=6 skin_controls.png
