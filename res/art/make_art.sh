#!/usr/bin/env bash
# Draws the program's artwork with ImageMagick: the splash picture, the default background
# and the icon. The outputs are committed, so building never needs ImageMagick; run this
# again only to change the pictures. Every shape comes from fixed formulas, so a second
# run gives the same pictures.
set -euo pipefail
cd "$(dirname "$0")"
FONT=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
W=950
H=593
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A mountain ridge as a closed polygon: a sum of sines over the width, closed along the bottom.
# ridge BASE AMPLITUDE SEED -> "x,y x,y ..." (pixel coordinates)
ridge() {
    awk -v w=$W -v h=$H -v base="$1" -v amp="$2" -v seed="$3" 'BEGIN {
        printf "0,%d ", h;
        for (x = 0; x <= w; x += 5) {
            t = x / w;
            y = base - amp * (0.55 * sin(t * 6.3 * 1.3 + seed) + 0.30 * sin(t * 6.3 * 3.1 + seed * 2.7) \
                              + 0.15 * sin(t * 6.3 * 7.9 + seed * 5.3) + 0.10 * sin(t * 6.3 * 17.0 + seed * 1.9));
            printf "%d,%d ", x, y;
        }
        printf "%d,%d", w, h;
    }'
}

# One layer of mountains: ridge polygon filled in COLOUR, softened by BLUR, faded to mist
# towards its foot so the next layer seems to stand in front of a valley of cloud.
layer() { # out base amp seed colour blur mist-depth
    local out=$1 base=$2 amp=$3 seed=$4 colour=$5 blur=$6 depth=$7
    convert -size ${W}x${H} xc:none -fill "$colour" -draw "polygon $(ridge "$base" "$amp" "$seed")" \
        -blur 0x"$blur" "$tmp/shape.png"
    # Mist: below base + mist-depth the layer fades out over 120 rows.
    convert -size ${W}x${H} xc:white -fx "min(1, max(0, 1 - (j - ($base + $depth)) / 120))" "$tmp/fade.png"
    convert "$tmp/shape.png" \( "$tmp/shape.png" -alpha extract "$tmp/fade.png" -compose multiply -composite \) \
        -alpha off -compose copy_opacity -composite "$out"
}

paper() { # out top-colour bottom-colour
    convert -size ${W}x${H} gradient:"$2"-"$3" \
        \( -size ${W}x${H} xc: +noise Random -colorspace gray -blur 0x1 -evaluate multiply 0.06 \) \
        -compose minus_src -composite "$1"
}

# --- Splash: ink-wash mountains at dusk, a moon, a lamp in a hut window, the program's name.
paper "$tmp/paper.png" '#f1ebdc' '#d8ceb8'
layer "$tmp/m1.png" 250 70 1.7 'rgba(120,124,128,0.55)' 6 0
layer "$tmp/m2.png" 330 90 4.2 'rgba(78,82,88,0.75)' 3 10
layer "$tmp/m3.png" 420 80 2.9 'rgba(45,46,50,0.85)' 2 30
layer "$tmp/m4.png" 540 40 0.6 'rgba(22,22,24,0.92)' 1 200
convert "$tmp/paper.png" \
    -fill 'rgba(255,250,235,0.85)' -draw 'circle 720,120 720,162' \
    \( +clone -alpha transparent -fill 'rgba(255,248,225,0.55)' -draw 'circle 720,120 720,190' -blur 0x18 \) \
    -compose over -composite \
    "$tmp/m1.png" -composite "$tmp/m2.png" -composite "$tmp/m3.png" -composite "$tmp/m4.png" -composite \
    "$tmp/splash_base.png"
# The hut on the nearest slope with its lamp: a warm glow, then the window itself.
convert "$tmp/splash_base.png" \
    \( -size ${W}x${H} xc:none -fill 'rgba(255,170,60,0.75)' -draw 'circle 245,472 245,540' -blur 0x28 \) \
    -compose screen -composite -compose over \
    -fill '#141414' -draw 'polygon 200,500 245,462 290,500' -draw 'rectangle 212,498 278,540' \
    -fill '#ffcf6a' -draw 'rectangle 236,506 254,524' \
    -fill '#fff2c0' -draw 'rectangle 242,511 248,519' \
    "$tmp/splash_hut.png"
# Reeds and a low mist bank along the bottom.
convert "$tmp/splash_hut.png" \
    \( -size ${W}x120 gradient:'rgba(255,255,255,0)'-'rgba(245,240,228,0.9)' \) -geometry +0+473 -composite \
    "$tmp/splash_mist.png"
# The name, written down the right side like a scroll title, and a red seal under it whose
# columns read right to left.
convert "$tmp/splash_mist.png" \
    -font "$FONT" -fill 'rgba(20,20,22,0.92)' -pointsize 84 \
    -annotate +820+150 '青' -annotate +820+245 '灯' -annotate +820+340 '墨' -annotate +820+435 '伴' \
    -fill '#b3261e' -draw 'roundrectangle 826,462 898,534 6,6' \
    -font "$FONT" -fill '#f6ecd9' -pointsize 30 -annotate +864+494 '青' -annotate +864+528 '灯' \
        -annotate +830+494 '墨' -annotate +830+528 '伴' \
    -font "$FONT" -fill 'rgba(40,40,40,0.75)' -pointsize 22 -annotate +380+566 '一盏青灯，一支笔，陪你写完每一章' \
    -strip -interlace none -sampling-factor 4:2:0 -quality 82 ../splash.jpg

# --- Default background: the same hills, fainter and cooler, nothing that draws the eye.
paper "$tmp/paper2.png" '#eef1ee' '#dfe4df'
layer "$tmp/b1.png" 300 60 3.3 'rgba(150,160,160,0.35)' 8 0
layer "$tmp/b2.png" 400 70 5.1 'rgba(120,132,132,0.45)' 5 20
layer "$tmp/b3.png" 520 50 2.2 'rgba(95,106,106,0.50)' 3 200
convert "$tmp/paper2.png" "$tmp/b1.png" -composite "$tmp/b2.png" -composite "$tmp/b3.png" -composite \
    -strip -interlace none -sampling-factor 4:2:0 -quality 80 ../background.jpg

# --- Icon: the character 墨 in paper white on an ink square, with the lamp's glow in a corner.
for s in 48 32 16; do
    r=$(( s / 6 ))
    pt=$(( s * 70 / 100 ))
    glow=$(( s / 5 ))
    convert -size ${s}x${s} xc:none -fill '#1f2327' -draw "roundrectangle 0,0 $((s-1)),$((s-1)) $r,$r" \
        -fill '#ffb347' -draw "circle $((s - glow - 1)),$((glow + 1)) $((s - 2)),$((glow + 1))" \
        -font "$FONT" -pointsize $pt -fill '#f4ecd8' -gravity center -annotate +0+$(( s / 16 )) '墨' \
        "$tmp/icon$s.png"
done
convert "$tmp/icon16.png" "$tmp/icon32.png" "$tmp/icon48.png" ../moban.ico
ls -l ../splash.jpg ../background.jpg ../moban.ico
