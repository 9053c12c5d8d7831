#!/usr/bin/env bash
# Whole-process cost of tembo against the cheapest command that reads the
# same bytes, as the ratio of medians over repeated runs (hyperfine), and
# the peak memory of the definition conversion (/usr/bin/time).
#
#   bench/compare.sh [path/to/tembo]      (default: build/tembo)
#
# tembo-map, beside it, is timed on the typical settings file too.
#
# Needs hyperfine and GNU time (Debian: hyperfine time).
set -euo pipefail
tembo=$(realpath "${1:-build/tembo}")
map=$(dirname "$tembo")/tembo-map
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# (a) a typical settings file of about 10 KB: the sample's lines and more.
{
  cat "$here/../examples/MYKEYS.SET"
  for i in $(seq 1 200); do printf 'ITEM%03d=%s\r\n' "$i" "value-$i-of-a-typical-setting"; done
} > TYPICAL.SET
# (b) the definition text it gives.
"$tembo" TYPICAL.SET > TYPICAL.DEF
# (c) a 64 MiB definition file: its lines over and over.
while [ "$(stat -c %s BIG.DEF 2>/dev/null || echo 0)" -lt $((64 << 20)) ]; do
  for _ in $(seq 64); do cat TYPICAL.DEF; done >> BIG.DEF
done
truncate -s $((64 << 20)) BIG.DEF
# (d) a 64 MiB settings file whose key line comes last.
keyline=$(grep -a -F -m1 "$(printf '\x83\x4c\x81\x5b=')" TYPICAL.SET)
awk -v lines=$(((64 << 20) / 80 - 1)) \
  'BEGIN { for (i = 0; i < lines; i++) printf "SETTING%07d=%063d\r\n", i, 0 }' > BIG.SET
printf '%s\n' "$keyline" >> BIG.SET

median() {  # the median of the n-th command in a hyperfine JSON export
  grep -o '"median": *[0-9.e+-]*' "$1" | sed -n "$2p" | sed 's/.*: *//'
}

compare() {  # label, tembo's command, the yardstick's command
  hyperfine -N --warmup 5 --min-runs 30 --export-json run.json "$2" "$3" > /dev/null 2>&1
  local mine theirs
  mine=$(median run.json 1)
  theirs=$(median run.json 2)
  awk -v l="$1" -v a="$mine" -v b="$theirs" -v y="$3" \
    'BEGIN { printf "%-34s %9.3f ms  %-26s %9.3f ms  %5.2fx\n", l, a * 1000, y, b * 1000, a / b }'
}

echo "lines in BIG.DEF: $(wc -l < BIG.DEF)"
printf '%-34s %12s  %-26s %12s  %6s\n' "tembo" "median" "yardstick" "median" "ratio"
compare "(a) tembo TYPICAL.SET (10 KB)" "$tembo TYPICAL.SET" "cat TYPICAL.SET"
compare "(b) tembo TYPICAL.DEF" "$tembo TYPICAL.DEF" "cat TYPICAL.DEF"
compare "(c) tembo BIG.DEF (64 MiB)" "$tembo BIG.DEF" "wc -l BIG.DEF"
# The tag's bytes are no UTF-8, which hyperfine's command line refuses.
printf '\x83\x4c\x81\x5b=\n' > TAG
compare "(d) tembo BIG.SET (64 MiB)" "$tembo BIG.SET" "grep -a -F -m1 -f TAG BIG.SET"

compare "(e) tembo-map TYPICAL.SET" "$map TYPICAL.SET" "cat TYPICAL.SET"

peak() { /usr/bin/time -f %M "$1" "$2" 2>&1 > /dev/null | tail -n 1; }
echo "peak memory (max RSS): (b) $(peak "$tembo" TYPICAL.DEF) KiB, (c) $(peak "$tembo" BIG.DEF) KiB," \
     "(e) $(peak "$map" TYPICAL.SET) KiB, tembo-map BIG.SET $(peak "$map" BIG.SET) KiB"
