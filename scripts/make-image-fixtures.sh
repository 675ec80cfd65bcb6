#!/usr/bin/env bash
# Regenerates the small pictures under tests/fixtures/images/ that need a real encoder (PNG, JPEG,
# BMP, WebP). KTX, DDS, TGA and HEIC fixtures are built in the tests themselves.
#
# Every picture shows the same pattern (13 x 7, and 8 x 8 for one PNG), written here as a PAM file,
# top row first:
#   R = 19x + 5, G = 30y + 10, B = 120 + 6x - 5y, A = 255 - 14x - 9y      (x, y from the top left)
# The tests compute the same formula (tests/platform/image/PicturePattern.h).
# Needs: imagemagick (convert) and webp (cwebp).
set -euo pipefail
cd "$(dirname "$0")/../tests/fixtures/images"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# make_pattern WIDTH HEIGHT FILE
make_pattern() {
    local w=$1 h=$2 x y
    {
        printf 'P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n' "$w" "$h"
        for ((y = 0; y < h; y++)); do
            for ((x = 0; x < w; x++)); do
                printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $((19 * x + 5)) $((30 * y + 10)) $((120 + 6 * x - 5 * y)) \
                    $((255 - 14 * x - 9 * y)))"
            done
        done
    } > "$3"
}
make_pattern 13 7 "$tmp/pattern.pam"
make_pattern 8 8 "$tmp/pattern-8x8.pam"

strip=(-strip -define png:exclude-chunks=gAMA,cHRM,bKGD,date,tIME)
convert "$tmp/pattern.pam" "${strip[@]}" PNG32:pattern.png
convert "$tmp/pattern.pam" -alpha off "${strip[@]}" PNG24:"$tmp/pattern-rgb.png"
convert "$tmp/pattern.pam" -alpha off -depth 16 "${strip[@]}" PNG48:pattern-16bit.png
convert "$tmp/pattern.pam" "${strip[@]}" -interlace PNG PNG32:pattern-interlaced.png
convert "$tmp/pattern-8x8.pam" "${strip[@]}" PNG32:pattern-8x8.png
convert "$tmp/pattern.pam" -alpha off -strip -quality 95 -sampling-factor 1x1 pattern.jpg
convert "$tmp/pattern-8x8.pam" -alpha off -strip -quality 95 -sampling-factor 1x1 pattern-8x8.jpg
convert "$tmp/pattern.pam" -alpha off -strip -quality 95 -sampling-factor 1x1 -colorspace CMYK pattern-cmyk.jpg
convert "$tmp/pattern.pam" -define bmp:format=bmp4 BMP:pattern.bmp
convert "$tmp/pattern.pam" -alpha off BMP3:pattern-24.bmp
cwebp -quiet -q 95 "$tmp/pattern-rgb.png" -o pattern-lossy.webp
cwebp -quiet -lossless -exact pattern.png -o pattern-lossless.webp
cwebp -quiet -q 95 -alpha_q 100 -exact pattern.png -o pattern-alpha.webp
ls -l
