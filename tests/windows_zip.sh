#!/bin/sh
# The zip for Windows users holds exactly the programs as built and a
# README.TXT in code page 932 with CR LF line ends, which holds the usage
# and the message table.
#   windows_zip.sh ZIP TEMBO.EXE TEMBO-APPLY.EXE TEMBO-MAP.EXE TEMBO-EDIT.EXE
set -eu
zip=$1 tembo=$2 apply=$3 map=$4 edit=$5
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "$zip: $*"; exit 1; }

[ -f "$zip" ] || fail "not made"
unzip -Z1 "$zip" | sort > "$scratch/names"
printf '%s\n' README.TXT tembo-apply.exe tembo-edit.exe tembo-map.exe tembo.exe | cmp -s - "$scratch/names" ||
  fail "holds $(tr '\n' ' ' < "$scratch/names")"
(cd "$scratch" && unzip -q "$zip")
cmp -s "$scratch/tembo.exe" "$tembo" || fail "tembo.exe is not the one built"
cmp -s "$scratch/tembo-apply.exe" "$apply" || fail "tembo-apply.exe is not the one built"
cmp -s "$scratch/tembo-map.exe" "$map" || fail "tembo-map.exe is not the one built"
cmp -s "$scratch/tembo-edit.exe" "$edit" || fail "tembo-edit.exe is not the one built"

readme=$scratch/README.TXT
lines=$(tr -cd '\n' < "$readme" | wc -c)
[ "$lines" -gt 40 ] || fail "README.TXT has only $lines lines"
[ "$(tr -cd '\r' < "$readme" | wc -c)" -eq "$lines" ] || fail "README.TXT: the count of CR bytes is not that of its lines"
[ "$(grep -c "$(printf '\r')\$" "$readme")" -eq "$lines" ] || fail "README.TXT has a line end without CR"
[ "$(tail -c 2 "$readme" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "README.TXT does not end with CR LF"
iconv -f CP932 -t UTF-8 "$readme" > "$scratch/readme.utf8" || fail "README.TXT is not code page 932"
iconv -f UTF-8 -t UTF-8 "$readme" > /dev/null 2>&1 && fail "README.TXT reads as UTF-8 too: not converted"
for text in '使い方' 'TEMBO MYKEYS.SET > MYKEYS.DEF' 'TEMBO-APPLY MYKEYS.SET KEYLINE.TXT' \
            'ワイルドカードは指定できません' '出力ファイルに書き込めません。' \
            '一時ファイルを作成できません。設定ファイルは変更していません。' 'Windows 95、98、Me' \
            'TEMBO-MAP MYKEYS.SET > MYKEYS.HTM'; do
  grep -q -F "$text" "$scratch/readme.utf8" || fail "README.TXT lacks '$text'"
done
echo "$zip: the programs and README.TXT ($lines lines, code page 932, CR LF)"
