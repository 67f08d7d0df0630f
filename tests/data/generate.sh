#!/bin/sh
# Regenerates the committed test fixtures of tests/data/. Needs heif-enc (libheif-examples),
# ImageMagick 6, cwebp and img2webp (webp), a C++ compiler, libheif-dev and Qt 5 (qtbase5-dev, for
# the ICC profile that tools/mkheif.cpp embeds).
# Encoders are not bit-exact across versions, so regenerated files may differ in their bytes;
# what the tests rely on (sizes, colours, image counts, brands) stays the same.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here}
IM=${IM:-/usr/bin/convert-im6.q16}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

c++ -O1 -fPIC -o "$work/mkheif" "$here/tools/mkheif.cpp" $(pkg-config --cflags --libs libheif Qt5Gui)

# Odd-size 8-bit still in four solid quadrants (split at x=50, y=30):
# top left red, top right green (0,200,0), bottom left blue, bottom right yellow.
"$IM" -size 101x61 xc:black \
    -fill '#ff0000' -draw 'rectangle 0,0 49,29' -fill '#00c800' -draw 'rectangle 50,0 100,29' \
    -fill '#0000ff' -draw 'rectangle 0,30 49,60' -fill '#ffff00' -draw 'rectangle 50,30 100,60' \
    -define png:exclude-chunk=date,time PNG24:"$work/quadrants.png"
heif-enc -q 90 -o "$out/still-101x61.heic" "$work/quadrants.png" >/dev/null

# Three top-level images, 64x48 red, 80x40 green, 96x32 blue; heif-enc makes the first primary.
"$IM" -size 64x48 xc:'#ff0000' PNG24:"$work/a.png"
"$IM" -size 80x40 xc:'#00c800' PNG24:"$work/b.png"
"$IM" -size 96x32 xc:'#0000ff' PNG24:"$work/c.png"
heif-enc -q 90 -o "$out/collection-primary-first.heic" "$work/a.png" "$work/b.png" "$work/c.png" >/dev/null
# The same three images with the second one primary.
"$work/mkheif" collection "$out/collection-primary-second.heic" 1
# The same three images, each with a Display P3 ICC profile; the first is primary.
"$work/mkheif" collection "$out/collection-p3.heic" 0 icc

# A small primary, 64x48 red, before a large image, 2048x1536 blue.
"$IM" -size 2048x1536 xc:'#0000ff' PNG24:"$work/large.png"
heif-enc -q 90 -o "$out/small-primary-large-second.heic" "$work/a.png" "$work/large.png" >/dev/null

# Alpha: 64x64, left half opaque red, right half fully transparent.
"$IM" -size 64x64 xc:none -fill '#ff0000' -draw 'rectangle 0,0 31,63' PNG32:"$work/alpha.png"
heif-enc -q 90 -o "$out/alpha-64x64.heic" "$work/alpha.png" >/dev/null

# 10-bit: 16-bit input, 48x32, left half (200,100,50), right half (50,100,200).
"$IM" -size 48x32 xc:'rgb(200,100,50)' -fill 'rgb(50,100,200)' -draw 'rectangle 24,0 47,31' \
    -depth 16 PNG48:"$work/deep.png"
heif-enc -q 90 -b 10 -o "$out/still-10bit-48x32.heic" "$work/deep.png" >/dev/null

# Stored 64x32 (left red, right blue) with a 90-degree rotation property: decodes as 32x64,
# red on top, blue below.
"$work/mkheif" rotated "$out/irot90-64x32.heic"

# Two flat images, 8192x256 then 256x8448: very wide and very tall pictures in one small file.
"$work/mkheif" tallwide "$out/tall-and-wide.heic"

# Colour and metadata: a Display P3 ICC profile plus an EXIF block (make "Lumora Test", model
# "LumoraCam P3-64", orientation 1, date "2024:05:17 10:30:00"); and a file described only by
# nclx (primaries 12, transfer 13).
"$work/mkheif" p3exif "$out/p3-exif-64x48.heic"
"$work/mkheif" nclxp3 "$out/nclx-p3-32x32.heic"

# A 64x64 still whose 'ispe' box is patched to declare another size: 32x32 (the coded picture
# is larger than the file says), 17000x17000 (beyond the program's pixel limit, within libheif's
# default one) and 40000x40000 (beyond both).
"$work/mkheif" still "$work/red64.heic" 64 64
ispe=$(grep -obUa ispe "$work/red64.heic" | head -n 1 | cut -d: -f1)
cp "$work/red64.heic" "$out/declared-32x32-coded-64x64.heic"
printf '\000\000\000\040\000\000\000\040' |
    dd of="$out/declared-32x32-coded-64x64.heic" bs=1 seek=$((ispe + 8)) conv=notrunc status=none
cp "$work/red64.heic" "$out/declared-17000x17000.heic"
printf '\000\000\102\150\000\000\102\150' |
    dd of="$out/declared-17000x17000.heic" bs=1 seek=$((ispe + 8)) conv=notrunc status=none
cp "$work/red64.heic" "$out/declared-40000x40000.heic"
printf '\000\000\234\100\000\000\234\100' |
    dd of="$out/declared-40000x40000.heic" bs=1 seek=$((ispe + 8)) conv=notrunc status=none

# An overlay: a 32x32 red image placed at 16,16 on a 64x64 blue canvas. Its damaged copy says
# its fields are 32 bits wide (flags byte of the overlay data, in 'idat') while the data holds
# 16-bit ones, so the data runs short.
"$work/mkheif" overlay "$out/overlay-64x64.heic"
cp "$out/overlay-64x64.heic" "$out/damaged-overlay.heic"
idat=$(grep -obUa idat "$out/damaged-overlay.heic" | head -n 1 | cut -d: -f1)
printf '\001' | dd of="$out/damaged-overlay.heic" bs=1 seek=$((idat + 5)) conv=notrunc status=none

# 64x64 pictures whose every 2x2 block has a chroma of its own, cropped by a clean aperture and
# then rotated (degrees anticlockwise) and mirrored: at odd left and top edges libheif resamples
# the chroma; at even ones it does not, unless the crop leaves an odd size to rotate.
for crop in "odd-41x31:5 3 41 31 0 -1" "odd-rot90:5 3 41 31 90 -1" "odd-mirror:5 3 41 31 0 1" \
    "odd-rot270-mirror:5 3 41 31 270 0" "even-rot90:4 2 40 30 90 -1" "even-41x31-rot180:4 2 41 31 180 -1"; do
    # shellcheck disable=SC2086
    "$work/mkheif" cropped "$out/cropped-${crop%%:*}.heic" ${crop#*:}
done

# A 2x2 grid of 480x320 tiles with a mirror property on the grid, and a copy whose tiles
# declare one row more in 'ispe' (480x321) than they code: libheif 1.19.7 writes 240 bytes past
# a heap buffer while it copies the tiles into the mirrored grid. Files that take libheif itself
# down go to unsafe/, which the tests that call libheif in their own process leave out.
"$work/mkheif" mirroredgrid "$out/grid-mirrored-960x640.heic"
mkdir -p "$out/unsafe"
cp "$out/grid-mirrored-960x640.heic" "$out/unsafe/grid-mirrored-tiles-one-row-short.heic"
tileispe=$(grep -obUa ispe "$out/unsafe/grid-mirrored-tiles-one-row-short.heic" | sed -n 2p | cut -d: -f1)
printf '\000\000\001\101' |
    dd of="$out/unsafe/grid-mirrored-tiles-one-row-short.heic" bs=1 seek=$((tileispe + 12)) conv=notrunc status=none

# Grid images of gradients plus noise, without any crop, rotation or mirror on the grid: a shifted
# tile or chroma plane changes their pixels. libheif's x265 plug-in codes no side under 64 (and
# crops a smaller tile back with a 'clap' on the tile), so the tiles are 64x64 and the grid's
# output leaves the right column and the bottom row of tiles partly outside the picture.
"$work/mkheif" detailgrid "$out/grid-420-170x90.heic" 3 2 64 64 170 90 420 8 limited
"$work/mkheif" detailgrid "$out/grid-420-full-128x96.heic" 2 2 64 64 128 96 420 8 full
"$work/mkheif" detailgrid "$out/grid-10bit-422-128x96.heic" 2 2 64 64 128 96 422 10 limited
"$work/mkheif" detailgrid "$out/grid-420-icc-128x96.heic" 2 2 64 64 128 96 420 8 limited icc
# The same grids turned by a rotation ('irot') and a mirror ('imir') on the grid: libheif turns
# each tile and places it where the turned grid puts it.
"$work/mkheif" detailgrid "$out/grid-420-rot90-90x170.heic" 3 2 64 64 170 90 420 8 limited rot90
"$work/mkheif" detailgrid "$out/grid-420-rot180-170x90.heic" 3 2 64 64 170 90 420 8 limited rot180
"$work/mkheif" detailgrid "$out/grid-420-rot270-90x170.heic" 3 2 64 64 170 90 420 8 limited rot270
"$work/mkheif" detailgrid "$out/grid-420-mirror0-170x90.heic" 3 2 64 64 170 90 420 8 limited mirror0
"$work/mkheif" detailgrid "$out/grid-420-rot90-mirror1-90x170.heic" 3 2 64 64 170 90 420 8 limited rot90 mirror1
"$work/mkheif" detailgrid "$out/grid-10bit-422-rot270-96x128.heic" 2 2 64 64 128 96 422 10 limited rot270

# Copies of the still with another major brand in the file-type box (bytes 8..11).
for brand in mif1 msf1 heix hevc heim avif; do
    cp "$out/still-101x61.heic" "$out/brand-$brand.heic"
    printf '%s' "$brand" | dd of="$out/brand-$brand.heic" bs=1 seek=8 conv=notrunc status=none
done

# An image sequence kept as a track: the msf1 still with a 'moov' box appended that holds one
# 'trak' whose media handler is 'pict' (moov > trak > mdia > hdlr). It is not playable; libheif
# sees only the cover image, a reader of tracks would see the sequence.
{
    cat "$out/brand-msf1.heic"
    printf '\000\000\000\071moov\000\000\000\061trak\000\000\000\051mdia'
    printf '\000\000\000\041hdlr\000\000\000\000\000\000\000\000pict'
    printf '\000\000\000\000\000\000\000\000\000\000\000\000\000'
} >"$out/sequence-track-msf1.heic"

# Damaged and misnamed files.
head -c 11 "$out/still-101x61.heic" >"$out/tiny-11bytes.heic"
size=$(wc -c <"$out/still-101x61.heic")
head -c $((size / 2)) "$out/still-101x61.heic" >"$out/truncated.heic"
# Cut inside the 'meta' box: libheif cannot parse it.
head -c 100 "$out/still-101x61.heic" >"$out/cut-in-meta.heic"
cp "$out/still-101x61.heic" "$out/heif-named.dat"
cp "$work/quadrants.png" "$out/png-named.heic"
# The coded payload (everything after the 8-byte header of the last box, 'mdat') overwritten:
# the file still parses, decoding fails.
cp "$out/still-101x61.heic" "$out/bad-payload.heic"
mdat=$(grep -obUa mdat "$out/bad-payload.heic" | tail -n 1 | cut -d: -f1)
payload=$((size - mdat - 4))
head -c "$payload" /dev/zero | tr '\0' '\377' |
    dd of="$out/bad-payload.heic" bs=1 seek=$((mdat + 4)) conv=notrunc status=none

# GIFs: one frame 40x30 red; three frames 40x30 red, green, blue, 100 ms each, looping.
"$IM" -size 40x30 xc:'#ff0000' "$out/one-frame.gif"
"$IM" -delay 10 -loop 0 -size 40x30 xc:'#ff0000' xc:'#00ff00' xc:'#0000ff' "$out/animated-3frames.gif"

# WebP: a still 40x30 red, and three frames 40x30 red, green, blue at 100 ms.
"$IM" -size 40x30 xc:'#ff0000' PNG24:"$work/r.png"
"$IM" -size 40x30 xc:'#00ff00' PNG24:"$work/g.png"
"$IM" -size 40x30 xc:'#0000ff' PNG24:"$work/bl.png"
cwebp -quiet -lossless "$work/r.png" -o "$out/still.webp"
img2webp -loop 0 -lossless -d 100 "$work/r.png" "$work/g.png" "$work/bl.png" -o "$out/animated-3frames.webp" >/dev/null 2>&1

# JPEG 40x20 (left red, right blue) tagged with EXIF orientation 6 (shown rotated 90 degrees
# clockwise, 20x40, red on top). The EXIF block (big-endian TIFF, one IFD entry: tag 0x0112,
# SHORT, value 6) goes right after the start-of-image marker.
"$IM" -size 40x20 xc:'#ff0000' -fill '#0000ff' -draw 'rectangle 20,0 39,19' -strip -quality 95 \
    "$work/plain.jpg"
{
    head -c 2 "$work/plain.jpg"
    printf '\377\341\000\042Exif\000\000MM\000\052\000\000\000\010\000\001\001\022\000\003\000\000\000\001\000\006\000\000\000\000\000\000'
    tail -c +3 "$work/plain.jpg"
} >"$out/exif-orientation6-40x20.jpg"
