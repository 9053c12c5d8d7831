#!/bin/sh
# The Debian package: its fields and files, lintian, an install with apt,
# each installed program at work on the sample, the manual page found, and
# a removal that leaves nothing in /usr. Needs root (CI runs it as root).
#   package_test.sh BUILD_DIR SAMPLE.SET
set -eu
build=$1 sample=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package: $*"; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$(cd "$build" && pwd)/tembo_${version}-1_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "$deb not made"

# Fields.
for field in Package:tembo "Version:$version-1" "Architecture:$(dpkg --print-architecture)" \
             Section:utils Priority:optional; do
  [ "$(dpkg-deb -f "$deb" "${field%%:*}")" = "${field#*:}" ] || fail "${field%%:*} is not ${field#*:}"
done
dpkg-deb -f "$deb" Maintainer | grep -q '<.*@.*>' || fail "no Maintainer address"
depends=$(dpkg-deb -f "$deb" Depends)
printf '%s\n' "$depends" | grep -q 'libc6 (>= ' || fail "Depends not from the shared libraries"
# tembo-edit runs sensible-editor, which sensible-utils holds.
printf '%s\n' "$depends" | grep -q 'sensible-utils' || fail "Depends lacks sensible-utils"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 3 ] || fail "no long Description"

# Files: exactly these, the programs stripped.
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./||; /\/$/d' | sort > "$scratch/files"
cat > "$scratch/expected" <<'LIST'
usr/bin/tembo
usr/bin/tembo-apply
usr/bin/tembo-edit
usr/bin/tembo-map
usr/share/doc/tembo/README.md.gz
usr/share/doc/tembo/changelog.Debian.gz
usr/share/doc/tembo/copyright
usr/share/lintian/overrides/tembo
usr/share/man/man1/tembo-apply.1.gz
usr/share/man/man1/tembo-edit.1.gz
usr/share/man/man1/tembo-map.1.gz
usr/share/man/man1/tembo.1.gz
LIST
cmp -s "$scratch/files" "$scratch/expected" || { diff "$scratch/expected" "$scratch/files"; fail "files differ"; }
dpkg-deb -x "$deb" "$scratch/unpacked"
for program in tembo tembo-apply tembo-edit tembo-map; do
  file "$scratch/unpacked/usr/bin/$program" | grep -q ', stripped' || fail "$program is not stripped"
done

# Its information tags too: Debian's hardening (-z now, fortify) and no
# .comment section.
lintian -I --fail-on error,warning,info "$deb" 2>&1 | grep -v 'running with root privileges' || true
lintian -I --fail-on error,warning,info "$deb" > /dev/null 2>&1 || fail "lintian reports errors, warnings or information"
for program in tembo tembo-apply tembo-edit tembo-map; do
  readelf -d "$scratch/unpacked/usr/bin/$program" | grep -q 'BIND_NOW' || fail "$program is not bound at start-up"
  readelf -S "$scratch/unpacked/usr/bin/$program" | grep -q '\.comment' && fail "$program has a .comment section"
done

# Installed with apt, at work, and removed again.
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" > "$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log"; fail "apt-get install failed"; }
dpkg -L tembo > "$scratch/installed"
cd "$scratch"
cp "$sample" MYKEYS.SET
/usr/bin/tembo MYKEYS.SET > MYKEYS.DEF || fail "tembo"
[ "$(wc -l < MYKEYS.DEF)" -eq 283 ] || fail "tembo's text is not 283 lines"
sed 's/^ 40:\t^H\t/ 40:\t^Q\t/' MYKEYS.DEF > EDITED.DEF
/usr/bin/tembo-apply -n MYKEYS.SET EDITED.DEF > /dev/null || fail "tembo-apply -n"
/usr/bin/tembo-map MYKEYS.SET > MYKEYS.HTM && grep -q '</html>' MYKEYS.HTM || fail "tembo-map"
EDITOR="sed -i 's/^ 40:\t^H\t/ 40:\t^Q\t/'" TMPDIR="$scratch" /usr/bin/tembo-edit -y MYKEYS.SET 2> edit.err ||
  { cat edit.err; fail "tembo-edit"; }
cmp -s MYKEYS.BAK "$sample" || fail "tembo-edit kept no backup"
[ "$(man -w tembo)" = /usr/share/man/man1/tembo.1.gz ] || fail "man -w tembo: $(man -w tembo)"
man -w tembo-edit > /dev/null || fail "no manual page for tembo-edit"
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq tembo > "$scratch/apt.log" 2>&1 || fail "apt-get remove failed"
while read -r path; do
  case $path in /usr/bin/*|/usr/share/doc/tembo*|/usr/share/man/man1/tembo*|/usr/share/lintian/overrides/tembo)
    [ -e "$path" ] || [ -L "$path" ] && fail "left after removal: $path" ;;
  esac
done < "$scratch/installed"
echo "package: $(basename "$deb") built, lintian-clean, installed, run and removed"
