#!/bin/sh
# Every text that names a release names the one in project(): the package's
# changelog, the manual page, the READMEs, the banners the tests expect and
# the file names they tell of. A new release changes project(), then what
# this lists.
#   version_check.sh VERSION SOURCE_DIR
set -eu
version=$1
cd "$2"
mentions=$(mktemp)
trap 'rm -f "$mentions"' EXIT
status=0
head -n 1 packaging/changelog | grep -q "^tembo ($version-1) " ||
  { echo "packaging/changelog:1: the newest entry is not $version-1"; status=1; }
grep -q "^\.TH TEMBO 1 \"[^\"]*\" \"TEMBO $version\"" doc/tembo.1 ||
  { echo "doc/tembo.1: its heading does not say TEMBO $version"; status=1; }
# ver.X.Y, tembo-X.Y-win32 and tembo_X.Y-1 wherever they stand.
grep -rnIoE 'ver\.[0-9]+\.[0-9]+|tembo-[0-9]+\.[0-9]+-win32|tembo_[0-9]+\.[0-9]+-1' \
    README.md doc packaging src tests > "$mentions" || true
while IFS= read -r mention; do
  named=$(printf '%s\n' "${mention#*:*:}" | sed -E 's/^(ver\.|tembo-|tembo_)//; s/(-win32|-1)$//')
  [ "$named" = "$version" ] || { echo "$mention: not $version"; status=1; }
done < "$mentions"
[ "$status" -eq 0 ] && echo "version: $version wherever a release is named"
exit "$status"
