#!/bin/sh
# Installs into a scratch prefix and runs the installed programs on the
# sample settings file: settings file to definition text, edited, and the
# text applied to a copy of the settings file.
#   install_test.sh CMAKE BUILD_DIR SAMPLE.SET
set -eu
cmake=$1 build=$2 sample=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

"$cmake" --install "$build" --prefix "$prefix" > /dev/null
for file in bin/tembo bin/tembo-apply bin/tembo-map bin/tembo-edit share/man/man1/tembo.1.gz \
            share/man/man1/tembo-apply.1.gz share/doc/tembo/README.md.gz share/doc/tembo/copyright; do
  [ -e "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
gzip -dc "$prefix/share/man/man1/tembo-edit.1.gz" | cmp -s - "$(dirname "$0")/../doc/tembo.1" ||
  { echo "the manual page of tembo-edit is not tembo.1"; exit 1; }
[ -x "$prefix/bin/tembo" ] && [ -x "$prefix/bin/tembo-apply" ] && [ -x "$prefix/bin/tembo-map" ] && [ -x "$prefix/bin/tembo-edit" ]

cd "$scratch"
cp "$sample" MYKEYS.SET
"$prefix/bin/tembo" MYKEYS.SET > MYKEYS.DEF
[ "$(wc -l < MYKEYS.DEF)" -eq 283 ] || { echo "definition text is not 283 lines"; exit 1; }
# Edit one key, as a user would: operation 40's first key ^H becomes ^Q.
sed 's/^ 40:\t^H\t/ 40:\t^Q\t/' MYKEYS.DEF > EDITED.DEF
"$prefix/bin/tembo-apply" MYKEYS.SET EDITED.DEF 2> apply.err

cmp -s MYKEYS.BAK "$sample" || { echo "the backup is not the old settings file"; exit 1; }
# Only operation 40's first key changed: "1008" became "1011", its third and
# fourth digits ('0' is octal 60, '8' 70, '1' 61; cmp counts bytes from 1).
cmp -l "$sample" MYKEYS.SET > changed || true
tag=$(grep -a -b -o -F "$(printf '\203L\201\133=')" "$sample" | head -n 1 | cut -d: -f1)
expected=$(printf '%d 60 61\n%d 70 61' $((tag + 5 + 2 + 1)) $((tag + 5 + 3 + 1)))
[ "$(awk '{ printf "%d %s %s\n", $1, $2, $3 }' changed)" = "$expected" ] || {
  echo "unexpected changes:"; cat changed; exit 1; }
# The header holds the settings file's last write, which tembo-apply has
# just changed: the rest must be the edited text.
tail -n +2 EDITED.DEF > EDITED.TAIL
"$prefix/bin/tembo" MYKEYS.SET | tail -n +2 | cmp -s - EDITED.TAIL || { echo "round trip differs"; exit 1; }
# The map shows operation 40's new first key, ^Q, in row Q, column CTRL.
"$prefix/bin/tembo-map" MYKEYS.SET > MYKEYS.HTM
grep -q -F '<td id="k1011"><div class="g1">40 ' MYKEYS.HTM || { echo "the map lacks 40 on ^Q"; exit 1; }
echo "installed programs work"
