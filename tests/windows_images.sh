#!/bin/sh
# The disk images for old Windows hold exactly the zip's files, byte for
# byte: the CD image, and the floppy image where the files fit on one (else
# the floppy's build said so and made none). A program copied out of the
# floppy runs under Wine.
#   windows_images.sh ZIP ISO FLOPPY FLOPPY_BUILD_LOG
set -eu
zip=$1 iso=$2 floppy=$3 log=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "images: $*"; exit 1; }

mkdir "$scratch/zip" "$scratch/iso" "$scratch/floppy"
(cd "$scratch/zip" && unzip -q "$zip")
ls "$scratch/zip" | sort > "$scratch/names"

[ -f "$iso" ] || fail "no CD image"
# The long names as Windows reads them (Joliet), and the files themselves.
xorriso -indev "$iso" -ls / 2>/dev/null | tr -d "'" | sort > "$scratch/iso.names"
cmp -s "$scratch/names" "$scratch/iso.names" || fail "the CD image holds $(tr '\n' ' ' < "$scratch/iso.names")"
xorriso -osirrox on -indev "$iso" -extract / "$scratch/iso" > /dev/null 2>&1 || fail "cannot read the CD image"
while read -r name; do
  cmp -s "$scratch/zip/$name" "$scratch/iso/$name" || fail "$name on the CD image differs from the zip's"
done < "$scratch/names"
echo "images: the CD image holds the zip's $(wc -l < "$scratch/names") files"

if [ -f "$floppy" ]; then
  mdir -i "$floppy" -b :: | sed 's|^::/||' | sort > "$scratch/floppy.names"
  cmp -s "$scratch/names" "$scratch/floppy.names" || fail "the floppy holds $(tr '\n' ' ' < "$scratch/floppy.names")"
  while read -r name; do
    mcopy -i "$floppy" "::/$name" "$scratch/floppy/$name"
    cmp -s "$scratch/zip/$name" "$scratch/floppy/$name" || fail "$name on the floppy differs from the zip's"
  done < "$scratch/names"
  wine "$scratch/floppy/tembo.exe" 2> "$scratch/usage" || true
  grep -q 'TEMBO.EXE ver.' "$scratch/usage" || fail "tembo.exe from the floppy does not run"
  echo "images: the floppy holds the zip's files, and tembo.exe from it runs"
else
  grep -q 'do not fit on a 1.44 MB floppy' "$log" || fail "no floppy image, and no word why"
  echo "images: the files do not fit on a 1.44 MB floppy, which the build said: $(grep -o 'The files ([0-9]* bytes' "$log")"
fi
