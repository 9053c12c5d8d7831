#!/bin/bash
# tembo-apply killed at each of its system calls, and each call that can
# fail made to fail (EIO; ENOSPC for writes), by strace's fault injection.
# Whatever happens, the settings file holds its old or its new content:
# - a run with status 0 has the new content, and the old one in the .BAK;
# - a run that failed says so with status 255, and leaves the settings file
#   old, the earlier backup as it was and no temporary file behind;
# - after a kill the .BAK is absent, the earlier backup or the old content,
#   and the old content and the earlier backup each are in some file still;
#   the next run, after the lock is removed as its message says (a run that
#   finds the lock says so, seen once), and with whatever its message then
#   says done as a user does it, changes nothing, leaves no temporary file,
#   and the old content and the earlier backup are still there.
#   apply_faults.sh TEMBO-APPLY [ARGUMENT-FORM]
# ARGUMENT-FORM picks the second argument: KEY.TXT (default) or MY.DEF.
set -u
# Our programs speak in the locale's characters: the C locale's, UTF-8,
# whoever runs this.
unset LC_ALL LANG LANGUAGE LC_CTYPE LC_MESSAGES
program=$1 second=${2:-KEY.TXT}
# Without strace the test gives way, but where TEMBO_REQUIRE_TOOLS asks for
# every tool.
if ! strace -V > /dev/null 2>&1; then
  echo "needs strace${TEMBO_REQUIRE_TOOLS:+, which TEMBO_REQUIRE_TOOLS requires}"
  [ -n "${TEMBO_REQUIRE_TOOLS-}" ] && exit 1
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1

tag=$(printf '\203L\201[=')
# 224 groups: no keys before, ^A and ^B for every operation after.
groups() { for _ in $(seq 224); do printf '%s' "$1"; done; }
printf 'A=1\r\n%s%s\r\nB=2\r\n' "$tag" "$(groups ffffffff)" > OLD
printf 'A=1\r\n%s%s\r\nB=2\r\n' "$tag" "$(groups 10011002)" > NEW
printf 'an earlier backup\r\n' > EARLIER
printf '%s%s\r\n' "$tag" "$(groups 10011002)" > KEY.TXT
printf '%s%s\r\n' "$tag" "$(groups ffffffff)" > OLDKEY.TXT
# The same change as a definition text.
for number in $(seq 1 224); do printf '%d: ^A ^B\r\n' "$number"; done > MY.DEF

mkdir run
prepare() {
  rm -rf run && mkdir run
  cp OLD run/MY.SET && cp EARLIER run/MY.BAK && cp "$second" run/
}

# The calls of one clean run, from the program's first own act (making its
# arguments absolute) on: "name occurrence", the occurrence counted from
# the start of the process, as strace's when= counts.
prepare
(cd run && strace -f -qq -o ../trace "$program" MY.SET "$second" 2>/dev/null)
cmp -s run/MY.SET NEW || { echo "a clean run did not apply the key line"; exit 1; }
calls=$(sed -E 's/^[0-9]+ +//; s/\(.*//' trace | awk '
  /^getcwd$/ { started = 1 }
  /^[a-z_0-9]+$/ { count[$0]++; if (started && $0 != "exit_group") print $0, count[$0] }')

failures=0 runs=0
fail() { echo "$1 at $2: $3"; failures=$((failures + 1)); }

check() {  # injection, status, stderr file
  local what=$1 status=$2 error=$3
  runs=$((runs + 1))
  if cmp -s run/MY.SET NEW; then
    :
  elif ! cmp -s run/MY.SET OLD; then
    fail "$what" "$call" "the settings file is neither old nor new"; return
  fi
  case $status in
    0)
      cmp -s run/MY.SET NEW || fail "$what" "$call" "status 0 but the settings file is old"
      cmp -s run/MY.BAK OLD || fail "$what" "$call" "status 0 but the .BAK is not the old content" ;;
    255)
      cmp -s run/MY.SET OLD || fail "$what" "$call" "status 255 but the settings file changed"
      cmp -s run/MY.BAK EARLIER || fail "$what" "$call" "status 255 but the .BAK is not the earlier backup"
      [ -s "$error" ] || fail "$what" "$call" "status 255 without a message"
      [ -z "$(ls -A run | grep -v -x -e MY.SET -e MY.BAK -e "$second")" ] ||
        fail "$what" "$call" "a temporary file is left: $(ls -A run | tr '\n' ' ')" ;;
    137)
      [ "$what" = kill ] || fail "$what" "$call" "killed"
      if [ -e run/MY.BAK ] && ! cmp -s run/MY.BAK EARLIER && ! cmp -s run/MY.BAK OLD; then
        fail "$what" "$call" "after a kill the .BAK is neither the earlier backup nor the old content"
      fi
      versions_kept "$what" "after the kill" || return
      next_run "$what" ;;
    *) fail "$what" "$call" "status $status" ;;
  esac
}

# Some file of the directory holds these bytes.
held() {
  local file
  for file in run/* run/.[!.]*; do [ -f "$file" ] && cmp -s "$file" "$1" && return 0; done
  return 1
}
# The earlier backup goes only with a settings file that was replaced.
versions_kept() {  # injection, when
  held OLD || { fail "$1" "$call" "$2 no file holds the old content"; return 1; }
  cmp -s run/MY.SET NEW || held EARLIER || { fail "$1" "$call" "$2 no file holds the earlier backup"; return 1; }
}

# The next run after a kill, as a user makes it: the lock removed as the
# message of a run that finds it says, then whatever that run's message
# says to do (each mv it gives), then once more. It applies the keys the
# settings file has, so that it has nothing to replace.
lock_message_seen=0
next_run() {  # injection
  local what=$1 keys=OLDKEY.TXT before status
  cmp -s run/MY.SET NEW && keys=KEY.TXT
  before=$(cat run/MY.SET | od -An -tx1)
  if [ -e run/MY.LCK ]; then
    # What the lock's message says is the same each time: seen once, where
    # a temporary file holds the only copy of the earlier backup, as it
    # takes the lock's 5 seconds.
    if [ $lock_message_seen = 0 ] && [ ! -e run/MY.BAK ] && held EARLIER; then
      lock_message_seen=1
      (cd run && "$program" MY.SET "../$keys" 2> ../next-error)
      status=$?
      local words
      words=$(cat next-error)
      [ $status = 255 ] && [[ $words == *"$PWD/run/MY.LCK は途中で終わった実行が残したものです。削除してから"* ]] &&
        [[ $words == *"削除しないでください。"* ]] && [[ $words == *"/.tbbak-"* ]] ||
        fail "$what" "$call" "the run that finds the lock did not say to remove it alone: $words"
    fi
    rm run/MY.LCK
  fi
  (cd run && "$program" MY.SET "../$keys" 2> ../next-error)
  status=$?
  if [ $status = 255 ]; then
    local commands
    # The messages end their lines in CR LF.
    commands=$(cat next-error | sed -n 's/.*には: \(mv .*\)$/\1/p')
    [ -n "$commands" ] || { fail "$what" "$call" "the next run failed: $(cat next-error)"; return; }
    eval "$commands"
    (cd run && "$program" MY.SET "../$keys" 2> ../next-error)
    status=$?
  fi
  [ $status = 0 ] || { fail "$what" "$call" "the next run ended with $status: $(cat next-error)"; return; }
  [ "$(cat run/MY.SET | od -An -tx1)" = "$before" ] || fail "$what" "$call" "the next run changed the settings file"
  # Kept under a name of its own only the earlier backup, where the run
  # had replaced the settings file.
  local name
  for name in $(ls -A run | grep -v -x -e MY.SET -e MY.BAK -e "$second"); do
    [ "$name" = MY.B01 ] && cmp -s run/MY.B01 EARLIER && cmp -s run/MY.SET NEW ||
      fail "$what" "$call" "the next run left: $(ls -A run | tr '\n' ' ')"
  done
  [ ! -e run/MY.LCK ] || fail "$what" "$call" "the next run left its lock"
  versions_kept "$what" "after the next run"
}

while read -r name occurrence; do
  call="$name #$occurrence"
  prepare
  { (cd run && exec strace -f -qq -o /dev/null -e inject="$name:signal=KILL:when=$occurrence" \
       "$program" MY.SET "$second" 2> ../error); } 2> /dev/null
  check kill $? error
  # Memory is not the program's to fail: only calls of files and streams.
  case $name in brk|mmap|munmap|mprotect|madvise|mremap) continue ;; esac
  error=EIO
  [ "$name" = write ] && error=ENOSPC
  prepare
  { (cd run && exec strace -f -qq -o /dev/null -e inject="$name:error=$error:when=$occurrence" \
       "$program" MY.SET "$second" 2> ../error); } 2> /dev/null
  check "$error" $? error
done <<< "$calls"

echo "$runs runs over $(echo "$calls" | wc -l) system calls, $failures failures"
[ "$failures" -eq 0 ]
