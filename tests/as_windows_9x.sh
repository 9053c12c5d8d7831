#!/bin/sh
# A copy of a Windows program that runs as on Windows 95, 98 and Me: the
# functions that those systems lack or only stub, which the program looks up
# at run time, are renamed in the copy (one byte each), so that the lookup
# finds nothing and the program takes its other path.
#   as_windows_9x.sh PROGRAM.EXE COPY.EXE
set -eu
program=$1 copy=$2
names='ReplaceFileA WriteConsoleW SystemTimeToTzSpecificLocalTime GetConsoleProcessList GetUserDefaultUILanguage'
# Each name stands once where the program looks it up, and not at all where
# it never does (the build drops what a program does not use).
for name in $names; do
  count=$(LC_ALL=C grep -a -o -F "$name" "$program" | wc -l)
  [ "$count" -le 1 ] || { echo "$program: '$name' stands $count times, not once"; exit 1; }
done
# The last letter becomes '_': no export of KERNEL32 ends so.
LC_ALL=C sed -e 's/ReplaceFileA/ReplaceFile_/' -e 's/WriteConsoleW/WriteConsole_/' \
  -e 's/SystemTimeToTzSpecificLocalTime/SystemTimeToTzSpecificLocalTim_/' \
  -e 's/GetConsoleProcessList/GetConsoleProcessLis_/' -e 's/GetUserDefaultUILanguage/GetUserDefaultUILanguag_/' \
  "$program" > "$copy"
chmod +x "$copy"
[ "$(wc -c < "$copy")" -eq "$(wc -c < "$program")" ] || { echo "$copy: not the same size"; exit 1; }
for name in $names; do
  if LC_ALL=C grep -a -q -F "$name" "$copy"; then echo "$copy: '$name' is still there"; exit 1; fi
done
