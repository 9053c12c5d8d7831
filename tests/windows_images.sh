#!/bin/sh
# The disk images for old Windows hold exactly the zip's files, byte for
# byte: the CD image and the 1.44 MB floppy image. A program copied out of
# the floppy runs under Wine. Files that do not fit on a floppy make no
# image, and the build says so.
#   windows_images.sh ZIP ISO FLOPPY
set -eu
zip=$1 iso=$2 floppy=$3
cmake_dir=$(cd "$(dirname "$0")/../cmake" && pwd)
make_floppy=$cmake_dir/floppy_image.cmake
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "images: $*"; exit 1; }

mkdir "$scratch/zip" "$scratch/iso" "$scratch/floppy"
(cd "$scratch/zip" && unzip -q "$zip")
ls "$scratch/zip" | sort > "$scratch/names"

[ -f "$iso" ] || fail "no CD image"
# The long names as Windows reads them: through Joliet, not Rock Ridge
# (without Joliet, Windows sees TEMBO_AP.EXE), and the files themselves.
xorriso -read_fs norock -indev "$iso" -ls / 2>/dev/null | tr -d "'" | sort > "$scratch/iso.names"
cmp -s "$scratch/names" "$scratch/iso.names" || fail "the CD image holds $(tr '\n' ' ' < "$scratch/iso.names")"
xorriso -osirrox on -read_fs norock -indev "$iso" -extract / "$scratch/iso" > /dev/null 2>&1 ||
  fail "cannot read the CD image"
while read -r name; do
  cmp -s "$scratch/zip/$name" "$scratch/iso/$name" || fail "$name on the CD image differs from the zip's"
done < "$scratch/names"
echo "images: the CD image holds the zip's $(wc -l < "$scratch/names") files"

[ -f "$floppy" ] || fail "no floppy image"
[ "$(wc -c < "$floppy")" -eq 1474560 ] || fail "the floppy image is $(wc -c < "$floppy") bytes, not 1.44 MB"
mdir -i "$floppy" -b :: | sed 's|^::/||' | sort > "$scratch/floppy.names"
cmp -s "$scratch/names" "$scratch/floppy.names" || fail "the floppy holds $(tr '\n' ' ' < "$scratch/floppy.names")"
while read -r name; do
  mcopy -i "$floppy" "::/$name" "$scratch/floppy/$name"
  cmp -s "$scratch/zip/$name" "$scratch/floppy/$name" || fail "$name on the floppy differs from the zip's"
done < "$scratch/names"
wine "$scratch/floppy/tembo.exe" 2> "$scratch/usage" || true
grep -q 'TEMBO.EXE ver.' "$scratch/usage" || fail "tembo.exe from the floppy does not run"
echo "images: the floppy holds the zip's files, and tembo.exe from it runs"

# Files that cannot make a floppy make no image, not even leave an earlier
# one: two of 730,000 bytes take 1,460,224 in whole clusters, 2,560 more
# than a floppy holds, which the build says; and a file that is missing.
mkdir "$scratch/big"
head -c 730000 /dev/zero > "$scratch/big/A.EXE"
head -c 730000 /dev/zero > "$scratch/big/B.EXE"
# Each case: the files, and whether the build says they do not fit.
for case in 'A.EXE;B.EXE too-big' 'A.EXE;MISSING.EXE missing'; do
  files=${case% *} why=${case#* }
  echo earlier > "$scratch/big.img"
  if cmake -DSTAGE="$scratch/big" -DOUTPUT="$scratch/big.img" "-DFILES=$files" -P "$make_floppy" \
       > "$scratch/big.log" 2>&1; then
    fail "$files were put on a floppy"
  fi
  [ ! -e "$scratch/big.img" ] || fail "$files left an image behind"
  [ ! -e "$scratch/big.img.part" ] || fail "$files left a part of an image behind"
  said=missing
  grep -q 'do not fit on a 1.44 MB floppy' "$scratch/big.log" && said=too-big
  [ "$said" = "$why" ] || fail "$files: the build's message is not the one for $why files"
done
echo "images: files too big for a floppy, or missing, make none; too big is said so"

# A zip that cannot be made takes the images of the earlier one away: no
# image is left older than its sources.
mkdir "$scratch/stage"
echo earlier > "$scratch/old.iso"
echo earlier > "$scratch/old.img"
echo earlier > "$scratch/old.zip"
if cmake -DSTAGE="$scratch/stage" -DZIP="$scratch/old.zip" "-DIMAGES=$scratch/old.iso;$scratch/old.img" \
     "-DPROGRAMS=$scratch/zip/tembo.exe;$scratch/MISSING.EXE" -DREADME="$cmake_dir/../doc/README.TXT" \
     -DDOS_TEXT="$cmake_dir/dos_text_cp932.cmake" -P "$cmake_dir/windows_zip.cmake" > "$scratch/zip.log" 2>&1; then
  fail "a zip was made without all its programs"
fi
for left in old.zip old.iso old.img; do
  [ ! -e "$scratch/$left" ] || fail "a zip that failed left $left behind"
done
echo "images: a zip that cannot be made leaves no zip or image of the earlier one"
