#!/usr/bin/env bash
# Makes the tiny sample images of tests/fixtures/base/images with ImageMagick
# (and cjxl for JPEG XL) and writes manifest.txt with what an independent
# reader says of each: identify for everything it reads, jxlinfo for JPEG XL.
#
# manifest.txt, one image a line, fields separated by single spaces:
#   name width height depth channels png-bit-depth png-colour-type
# depth is the bits per channel, channels the colour-space word of identify
# (gray, graya, srgb, srgba, cmyk, ...); the PNG fields are the stored IHDR
# values and "-" for other formats. The tests derive the expected colour depth
# of each format from these fields.
#
# Run it again only to renew the images: the output is committed.
set -euo pipefail
cd "$(dirname "$0")/.."
out=tests/fixtures/base/images
mkdir -p "$out"

if command -v magick >/dev/null 2>&1; then
  convert=(magick); identify=(magick identify)
elif [ -x /usr/bin/convert ] && [ -x /usr/bin/identify ]; then
  convert=(/usr/bin/convert); identify=(/usr/bin/identify)
else
  echo "ImageMagick (convert, identify) is needed" >&2
  exit 1
fi

rgb=(-size 7x5 gradient:red-blue -depth 8)
gray=(-size 7x5 gradient: -colorspace Gray -depth 8)
alpha=(-alpha set -channel A -fx 0.5 +channel)

rm -f "$out"/*.*
img() {  # img NAME ARGS...: the image NAME from the ImageMagick arguments
  local name=$1; shift
  "${convert[@]}" "$@" -strip "$out/$name"
}
imgp() {  # imgp NAME CODER ARGS...: the same, written by the named coder
  local name=$1 prefix=$2; shift 2
  "${convert[@]}" "$@" -strip "$prefix:$out/$name"
}

imgp rgb8.png PNG24 "${rgb[@]}"
imgp rgba8.png PNG32 "${rgb[@]}" "${alpha[@]}"
imgp pal.png PNG8 "${rgb[@]}"
img gray16.png -size 7x5 gradient: -colorspace Gray -depth 16
img rgb.jpg -size 9x7 gradient:red-blue -quality 50
img gray.jpg -size 9x7 gradient: -colorspace Gray -quality 50
img rgb.bmp "${rgb[@]}" -type TrueColor
img rgba.bmp "${rgb[@]}" "${alpha[@]}" -type TrueColorAlpha
img rgb.tga "${rgb[@]}" -type TrueColor
img rgba.tga "${rgb[@]}" "${alpha[@]}" -type TrueColorAlpha
img rgb.psd "${rgb[@]}" -type TrueColor
img gray16.psd -size 7x5 gradient: -colorspace Gray -depth 16
img rgb.webp "${rgb[@]}" -define webp:lossless=true
img rgb.ppm "${rgb[@]}"
img gray.pgm "${gray[@]}"
img bw.pbm "${gray[@]}" -threshold 50%
img rgba.pam "${rgb[@]}" "${alpha[@]}" -type TrueColorAlpha
img rgb.tif "${rgb[@]}" -type TrueColor
img rgba.tif "${rgb[@]}" "${alpha[@]}" -type TrueColorAlpha
img gray16.tif -size 7x5 gradient: -colorspace Gray -depth 16
img rgb.jp2 "${rgb[@]}"
img gray.jp2 "${gray[@]}"
img pal.gif "${rgb[@]}"
img rgb.xpm "${rgb[@]}"
img bw.xbm "${gray[@]}" -threshold 50%
img rgba.ico "${rgb[@]}" "${alpha[@]}"
formats=$("${identify[@]}" -list format 2>/dev/null || true)
# HEIC below 64 pixels a side is padded and cropped back by a clean-aperture
# box; keep to sizes the encoder takes as they are.
if grep -Eq "^ *HEIC\*? +HEIC +rw" <<<"$formats"; then
  img rgb.heic -size 128x72 gradient:red-blue -depth 8
fi
if grep -Eq "^ *AVIF\*? +HEIC +rw" <<<"$formats"; then
  img rgb.avif -size 16x8 gradient:red-blue -depth 8
fi

: >"$out/manifest.txt"
for f in "$out"/*.*; do
  name=$(basename "$f")
  case $name in manifest.txt | *.jxl) continue ;; esac
  fmt='%w;%h;%z;%[channels]'
  case $name in *.png) fmt+=';%[png:IHDR.bit-depth-orig];%[png:IHDR.color-type-orig]' ;; esac
  IFS=';' read -r w h z ch pd pt <<<"$("${identify[@]}" -format "$fmt" "$f[0]")"
  # The channels text may go on with a count ("srgb 3.0"): keep the word.
  echo "$name $w $h $z ${ch%% *} ${pd:--} ${pt:--}" >>"$out/manifest.txt"
done

# JPEG XL: made from PNG sources by cjxl, described by jxlinfo.
if command -v cjxl >/dev/null 2>&1 && command -v jxlinfo >/dev/null 2>&1; then
  tmp=$(mktemp -d)
  "${convert[@]}" "${rgb[@]}" "PNG24:$tmp/a.png"
  "${convert[@]}" "${gray[@]}" "$tmp/b.png"
  "${convert[@]}" "${rgb[@]}" "${alpha[@]}" "PNG32:$tmp/c.png"
  "${convert[@]}" -size 640x480 xc:red -depth 8 "PNG24:$tmp/d.png"
  "${convert[@]}" -size 1000x10 xc:blue -depth 8 "PNG24:$tmp/e.png"
  cjxl -d 0 "$tmp/a.png" "$out/rgb.jxl" >/dev/null 2>&1
  cjxl -d 0 "$tmp/b.png" "$out/gray.jxl" >/dev/null 2>&1
  cjxl -d 0 "$tmp/c.png" "$out/rgba.jxl" >/dev/null 2>&1
  cjxl -d 1 "$tmp/d.png" "$out/ratio.jxl" >/dev/null 2>&1
  cjxl -d 1 "$tmp/e.png" "$out/long.jxl" >/dev/null 2>&1
  rm -rf "$tmp"
  for f in "$out"/*.jxl; do
    info=$(jxlinfo -v "$f")
    # "JPEG XL image, WxH, <kind>, N-bit <space>" with space RGB, RGBA,
    # Grayscale or Grayscale+Alpha.
    head=$(grep -m1 -E '^JPEG XL (image|animation), [0-9]+x[0-9]+' <<<"$info")
    size=$(sed -E 's/^[^,]*, ([0-9]+)x([0-9]+),.*/\1 \2/' <<<"$head")
    bits=$(sed -E 's/.* ([0-9]+)-bit .*/\1/' <<<"$head")
    case $head in
      *Grayscale+Alpha*) ch=graya ;;
      *Grayscale*) ch=gray ;;
      *RGBA*) ch=srgba ;;
      *) ch=srgb ;;
    esac
    # The manifest has one depth for all channels: refuse an alpha of another depth.
    if grep -q "bits_per_sample:" <<<"$info" && grep "bits_per_sample:" <<<"$info" | grep -vq ": $bits\$"; then
      echo "$f: the extra channels have another depth than the colour" >&2
      exit 1
    fi
    echo "$(basename "$f") $size $bits $ch - -" >>"$out/manifest.txt"
  done
fi
sort -o "$out/manifest.txt" "$out/manifest.txt"
ls -l "$out"
