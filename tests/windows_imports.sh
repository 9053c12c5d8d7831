#!/bin/sh
# Each program for Windows must start on Windows 95: a PE32 i386 console
# program whose header asks for Windows 4.0, importing only from
# KERNEL32.DLL and MSVCRT.DLL, and only functions that Windows 95's
# KERNEL32 exports and the MSVCRT of its time has (the lists in LISTS);
# stripped, with no debugging sections and no symbols.
#   windows_imports.sh OBJDUMP LISTS PROGRAM.EXE...
set -eu
objdump=$1 lists=$2
shift 2
allowed=$(mktemp)
trap 'rm -f "$allowed" "$allowed.imports"' EXIT
for pair in KERNEL32:win95-kernel32 MSVCRT:msvcrt-classic; do
  grep -v '^#' "$lists/${pair#*:}.txt" | tr -s ' \t' '\n\n' | sed "/^$/d; s/^/${pair%%:*}.DLL /"
done | sort -u > "$allowed"
status=0
for program in "$@"; do
  header=$("$objdump" -p "$program")
  for expected in 'file format pei-i386' 'MajorOSystemVersion	4' 'MinorOSystemVersion	0' \
                  'MajorSubsystemVersion	4' 'MinorSubsystemVersion	0' 'Subsystem		00000003	(Windows CUI)'; do
    echo "$header" | grep -q -F "$expected" || { echo "$program: header lacks '$expected'"; status=1; }
  done
  if "$objdump" -h "$program" | grep -q -E '\.debug_|\.stab'; then
    echo "$program: holds debugging sections"; status=1
  fi
  if ! "$objdump" -t "$program" | grep -q -F 'no symbols'; then
    echo "$program: holds a symbol table"; status=1
  fi
  # "DLL Name: X" starts each table; its lines "vma hint name" follow.
  echo "$header" | awk '
    /^\tDLL Name: / { dll = toupper($3); next }
    /^$/ { dll = "" }
    dll != "" && $1 ~ /^[0-9a-f]+$/ && $2 ~ /^[0-9]+$/ && NF == 3 { print dll, $3 }' |
    sort -u > "$allowed.imports"
  [ -s "$allowed.imports" ] || { echo "$program: no imports read"; status=1; }
  if comm -23 "$allowed.imports" "$allowed" | grep .; then
    echo "$program: imports the above, which Windows 95 lacks"; status=1
  else
    echo "$program: $(wc -l < "$allowed.imports") imports, all on the lists"
  fi
done
exit "$status"
