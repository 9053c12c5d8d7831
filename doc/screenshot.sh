#!/bin/sh
# Draws the sample settings file's key map into doc/tembo-map.png with
# Debian's headless Chromium, as the tests draw it.
#   doc/screenshot.sh BUILD_DIR
set -eu
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
mkdir "$scratch/WORK"
trap 'rm -rf "$scratch"' EXIT
cp "$here/../examples/MYKEYS.SET" "$scratch/WORK/MYKEYS.SET"
(cd "$scratch/WORK" && "$OLDPWD/$build/tembo-map" MYKEYS.SET > MYKEYS.HTM)
sandbox=
[ "$(id -u)" -eq 0 ] && sandbox=--no-sandbox
chromium --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$scratch/profile" $sandbox \
  --window-size=1100,1800 --screenshot="$here/tembo-map.png" "file://$scratch/WORK/MYKEYS.HTM" 2>/dev/null
echo "$here/tembo-map.png"
