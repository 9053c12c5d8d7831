#!/bin/bash
# Two runs on one settings file, one held at each of its system calls while
# the other runs whole, then let go to finish; for tembo-edit against
# tembo-apply, tembo-apply against tembo-edit, tembo-edit against
# tembo-edit, and a resume (tembo-edit -y MYKEYS.SET MYKEYS.DEF, a text that
# an earlier tembo-edit kept when answered n) against tembo-apply, on
# another operation's keys and on the same operation's.
#   interleavings.sh TEMBO-APPLY TEMBO-EDIT SAMPLE.SET [PAIR...]
# PAIR (all by default) picks pairs by name, such as edit-apply-same.
#
# The held run (A) runs under strace, whose fault injection holds it at the
# entry of its Nth call of one name for a minute (delay_enter); strace runs
# beside it (-D), so that A stays the child of this script, which sees its
# status. A is held once strace has written that call's line, and is let
# go when strace is killed: the system lets a traced process go on when its
# tracer ends (strace, sent SIGTERM, waits out the delay first). The calls
# are those of one clean traced run of A, from its first own act (making
# its arguments absolute) on, as apply_faults.sh counts them; but for
# getrandom, which the C library calls or not as its own state has it.
#
# A is held at every call from the lock's creation to its removal, for one
# pair of each kind of run; elsewhere, and for the pair's second case, at
# every call that names a file beside the settings file and at every
# STRIDEth call. While A holds the lock, B waits for it (5 s) and gives
# up: these runs go on side by side, each in a directory of its own.
#
# After each run the same holds, whatever the order:
# - a status is 0, or 255 with a refusal that the other run explains (its
#   lock, a conflict, a kept text older than the settings file, a change
#   while applying);
# - a run with status 0 lists only the changes that it was given (no key
#   of another run's taken back), and each is in the settings file unless
#   the later run listed the same operation too;
# - no other key changed: the settings file, and a .BAK, are always a whole
#   settings file, the sample with some of the runs' changes (looked at as A
#   is held, once B has ended, and at the end);
# - no lock, no temporary file is left, and any other file (a kept text, a
#   private directory) only where a message names it.
set -u
# The programs speak in the locale's characters: the C locale's, UTF-8,
# whoever runs this.
unset LC_ALL LANG LANGUAGE LC_CTYPE LC_MESSAGES
apply=$(realpath "$1") edit=$(realpath "$2") sample=$3
shift 3
pairs=("$@")
[ -n "${TEMBO_WRAPPER:-}" ] && { echo "runs tembo-edit and tembo-apply under strace, not under a wrapper"; exit 77; }
if ! strace -V > /dev/null 2>&1; then
  echo "needs strace${TEMBO_REQUIRE_TOOLS:+, which TEMBO_REQUIRE_TOOLS requires}"
  [ -n "${TEMBO_REQUIRE_TOOLS-}" ] && exit 1
  exit 77
fi
STRIDE=5      # elsewhere, one call in STRIDE
PARALLEL=64   # runs at once: most of them wait for the lock
HOLD_MICROSECONDS=60000000
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fixtures=$scratch/fixtures
mkdir "$fixtures"

# The sample, last written long ago so that any write changes its time.
cp "$sample" "$fixtures/SAMPLE.SET"
touch -d '2024-03-05 06:07:08' "$fixtures/SAMPLE.SET"
tag=$(printf '\203L\201[=')
digits=$(($(grep -a -b -o -F "$tag" "$fixtures/SAMPLE.SET" | head -n 1 | cut -d: -f1) + 5))
# Operation 40's first key (^H in the sample) is the key line's first four
# digits, 41's (^G) the third group's; ^Q, ^W and ^Y are 1011, 1017 and 1019.
original40=$(dd if="$fixtures/SAMPLE.SET" bs=1 skip="$digits" count=4 status=none)
original41=$(dd if="$fixtures/SAMPLE.SET" bs=1 skip=$((digits + 8)) count=4 status=none)
code_of() {  # operation, first key
  case $1$2 in
    40^H) echo "$original40" ;; 41^G) echo "$original41" ;;
    *^Q) echo 1011 ;; *^W) echo 1017 ;; *^Y) echo 1019 ;; *) echo "?$2" ;;
  esac
}

# Every whole settings file that the runs can leave: the sample with 40's
# first key as it was, ^Q or ^Y, and 41's as it was or ^W.
for first in "$original40" 1011 1019; do
  for second in "$original41" 1017; do
    cp -p "$fixtures/SAMPLE.SET" "$fixtures/WHOLE-$first-$second"
    printf %s "$first" | dd of="$fixtures/WHOLE-$first-$second" bs=1 seek="$digits" conv=notrunc status=none
    printf %s "$second" | dd of="$fixtures/WHOLE-$first-$second" bs=1 seek=$((digits + 8)) conv=notrunc status=none
  done
done
whole() { local candidate; for candidate in "$fixtures"/WHOLE-*; do cmp -s "$1" "$candidate" && return 0; done; return 1; }

# The runs. edit-40q: tembo-edit -y, whose editor makes 40's first key ^Q;
# apply-41w: tembo-apply with a text of one line, 41's first key ^W; resume:
# the kept text, in which 40's first key is ^Q, taken up again and closed.
tab=$(printf '\t')
for change in 40q 40y 41w; do
  operation=${change:0:2} key=^$(echo "${change:2}" | tr a-z A-Z)
  printf '#!/bin/sh\nfor f; do :; done\nsed -i "s/^ %s:%s[^%s]*/ %s:%s%s/" "$f"\n' \
    "$operation" "$tab" "$tab" "$operation" "$tab" "$key" > "$fixtures/editor-$change"
  chmod +x "$fixtures/editor-$change"
  second='[BS]'
  [ "$operation" = 41 ] && second='[DEL]'
  printf ' %s:\t%s\t\t%s\r\n' "$operation" "$key" "$second" > "$fixtures/$change.DEF"
done
mkdir "$fixtures/keep" "$fixtures/keep/tmp"
cp -p "$fixtures/SAMPLE.SET" "$fixtures/keep/MYKEYS.SET"
(cd "$fixtures/keep" && printf 'n\n' | EDITOR="$fixtures/editor-40q" TMPDIR="$fixtures/keep/tmp" \
   "$edit" MYKEYS.SET > /dev/null 2>&1)
[ -f "$fixtures/keep/MYKEYS.DEF" ] || { echo "tembo-edit answered n kept no text"; exit 1; }
cmp -s "$fixtures/keep/MYKEYS.SET" "$fixtures/SAMPLE.SET" || { echo "tembo-edit answered n wrote"; exit 1; }

# The words of a run (`words`), its editor, and what it was given to change
# (`given`: operation and first key).
run_of() {
  editor=true
  case $1 in
    edit-*) editor=$fixtures/editor-${1#edit-} words=("$edit" -y MYKEYS.SET) given=${1#edit-} ;;
    apply-*) words=("$apply" MYKEYS.SET "$fixtures/${1#apply-}.DEF") given=${1#apply-} ;;
    resume) words=("$edit" -y MYKEYS.SET MYKEYS.DEF) given=40q ;;
  esac
  given="${given:0:2} ^$(echo "${given:2}" | tr a-z A-Z)"
}

prepare() {  # directory, A's kind
  rm -rf "$1" && mkdir -p "$1/run" "$1/tmp"
  cp -p "$fixtures/SAMPLE.SET" "$1/run/MYKEYS.SET"
  [ "$2" = resume ] && cp -p "$fixtures/keep/MYKEYS.DEF" "$1/run/MYKEYS.DEF"
  return 0
}

# The pairs: name, A, B, and whether A is held at every call of its lock.
all_pairs=(
  "edit-apply-other edit-40q apply-41w every"
  "edit-apply-same edit-40q apply-40y stride"
  "apply-edit-other apply-41w edit-40q every"
  "apply-edit-same apply-40y edit-40q stride"
  "edit-edit-other edit-40q edit-41w every"
  "edit-edit-same edit-40q edit-40y stride"
  "resume-apply-other resume apply-41w every"
  "resume-apply-same resume apply-40y stride"
)

# The refusals that another run explains: its lock, another change to the
# keys that an edit changed, a text made before the settings file's last
# write, a change while the run applied.
LOCK_HELD="は別の tembo-apply が書き換えています。"
CONFLICT="は、編集している間に別のプログラムが書き換えました。"
OLDER_TEXT="の内容から作られたテキストですが"
CHANGED="は読み込んだ後で変更されています。"

state_of() { sed -E 's/^[0-9]+ \(.*\) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1; }

# The changes that a run listed: "operation first-key" a line, with "!" for
# a second key that changed.
listed() {
  awk -F'\t' '$1 ~ /^ *[0-9]+:$/ && NF >= 6 { sub(/^ */, "", $1); sub(/:$/, "", $1);
                                             print $1, $5 ($3 == $6 ? "" : "!") }' "$1" | sort -u
}

# One interleaving: A held at its `occurrence`th call of `name`, the
# `index`th of its calls, B run whole, then A let go.
interleave() {  # job, pair, A, B, index, name, occurrence, commit index, the call in the clean run
  local job=$1 pair=$2 a=$3 b=$4 index=$5 name=$6 occurrence=$7 commit=$8
  local dir=$scratch/job$job where="$pair: A held at $name #$occurrence (call $index: $9)"
  prepare "$dir" "$a"
  : > "$dir/failures"
  fail() { echo "$where: $1" >> "$dir/failures"; }
  run_of "$a"
  local a_given=$given
  mkfifo "$dir/trace"
  (cd "$dir/run" && export EDITOR="$editor" TMPDIR="$dir/tmp" &&
     exec timeout -k 5 120 strace -D -qq -o "$dir/trace" -e trace="$name" -e signal=none \
       -e inject="$name:delay_enter=$HOLD_MICROSECONDS:when=$occurrence" \
       "${words[@]}" < /dev/null > "$dir/a.out" 2> "$dir/a.err") &
  # The calls before, each a line; then the held call's, begun.
  local runner=$! log held=no count=0 line pid=0
  exec {log}< "$dir/trace"
  while ((count < occurrence - 1)) && IFS= read -r -u "$log" line; do count=$((count + 1)); done
  if ((count == occurrence - 1)) && IFS= read -r -u "$log" -N $((${#name} + 1)) line && [ "$line" = "$name(" ]; then
    pid=$(< "/proc/$runner/task/$runner/children")
    pid=${pid%% *}
    [ -n "$pid" ] && held=yes
  fi
  [ "$held" = yes ] || echo "$where: not held (A ended first)" >> "$dir/notes"
  [ "$held" = yes ] && ! whole "$dir/run/MYKEYS.SET" && fail "as A is held, the settings file is not whole"
  run_of "$b"
  local b_given=$given b_status
  (cd "$dir/run" && export EDITOR="$editor" TMPDIR="$dir/tmp" &&
     exec timeout -k 5 60 "${words[@]}" < /dev/null > "$dir/b.out" 2> "$dir/b.err")
  b_status=$?
  if [ "$held" = yes ]; then
    [ "$(state_of "$pid")" = t ] || echo "$where: A's hold ended before B did" >> "$dir/notes"
    whole "$dir/run/MYKEYS.SET" || fail "once B has ended (status $b_status), the settings file is not whole"
    local tracer
    tracer=$(awk '/^TracerPid:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
    [ -n "$tracer" ] && [ "$tracer" != 0 ] && kill -KILL "$tracer"
  fi
  wait "$runner"
  local a_status=$?
  exec {log}<&-

  # Statuses and messages.
  local run status error
  for run in A B; do
    if [ $run = A ]; then status=$a_status error=$dir/a.err; else status=$b_status error=$dir/b.err; fi
    case $status in
      0) ;;
      255)
        # Only a refusal that the other run explains.
        local said
        said=$(cat "$error")
        [[ $said == *"$LOCK_HELD"* || $said == *"$CONFLICT"* || $said == *"$OLDER_TEXT"* ||
           $said == *"$CHANGED"* ]] ||
          fail "$run: status 255 for a reason that the other run does not explain: $(grep . <<< "$said" | head -n 2 | tr '\n' ' ')" ;;
      *) fail "$run: status $status: $(tail -n 3 "$error" | tr '\n' ' ')" ;;
    esac
  done
  # What each run with status 0 listed, and the keys that stand at the end:
  # the later run's where both listed an operation. A listed after B
  # unless it was held after its replacement of the settings file.
  local a_listed='' b_listed='' change
  [ "$a_status" = 0 ] && a_listed=$(listed "$dir/a.err")
  [ "$b_status" = 0 ] && b_listed=$(listed "$dir/b.err")
  while read -r change; do
    [ -z "$change" ] || [ "$change" = "$a_given" ] ||
      fail "A (status 0) listed $change, which it was not given (it was given $a_given): $(tr '\n' ' ' < "$dir/a.err")"
  done <<< "$a_listed"
  while read -r change; do
    [ -z "$change" ] || [ "$change" = "$b_given" ] ||
      fail "B (status 0) listed $change, which it was not given (it was given $b_given)"
  done <<< "$b_listed"
  local first=$original40 second=$original41 earlier later
  if [ "$index" -gt "$commit" ]; then earlier=$a_listed later=$b_listed
  else earlier=$b_listed later=$a_listed; fi
  while read -r operation key; do
    [ "$operation" = 40 ] && first=$(code_of 40 "$key")
    [ "$operation" = 41 ] && second=$(code_of 41 "$key")
  done <<< "$earlier
$later"
  if ! cmp -s "$dir/run/MYKEYS.SET" "$fixtures/WHOLE-$first-$second"; then
    local found=none candidate
    for candidate in "$fixtures"/WHOLE-*; do cmp -s "$dir/run/MYKEYS.SET" "$candidate" && found=${candidate##*/}; done
    fail "A status $a_status listed [${a_listed//$'\n'/, }], B status $b_status listed [${b_listed//$'\n'/, }]: the settings file should be WHOLE-$first-$second, it is $found"
  fi
  [ -e "$dir/run/MYKEYS.BAK" ] && ! whole "$dir/run/MYKEYS.BAK" && fail "the .BAK is not a whole settings file"
  # What is left.
  local left
  for left in $(ls -A "$dir/run") $(ls -A "$dir/tmp" | sed 's|^|../tmp/|'); do
    case $left in
      MYKEYS.SET|MYKEYS.BAK) continue ;;
      MYKEYS.DEF) [ "$a" = resume ] && continue ;;
      MYKEYS.LCK|.tembo-*|TMB*.TMP) fail "$left is left"; continue ;;
    esac
    local path
    path=$(realpath -m "$dir/run/$left")
    grep -q -a -F "$path" "$dir/a.err" "$dir/b.err" || fail "$left is left, and no message names it"
  done
  return 0
}

failures=0 runs=0 notes=0 job=0 running=0
for line in "${all_pairs[@]}"; do
  read -r pair a b lock_calls <<< "$line"
  if ((${#pairs[@]})) && ! printf '%s\n' "${pairs[@]}" | grep -q -x -F "$pair"; then continue; fi
  # A's calls, from one clean traced run.
  clean=$scratch/clean-$pair
  prepare "$clean" "$a"
  run_of "$a"
  (cd "$clean/run" && EDITOR="$editor" TMPDIR="$clean/tmp" strace -qq -o "$clean/trace" "${words[@]}" \
     < /dev/null > /dev/null 2> "$clean/error")
  ! cmp -s "$clean/run/MYKEYS.SET" "$fixtures/SAMPLE.SET" || {
    echo "$pair: a clean run of A changed nothing: $(cat "$clean/error")"; exit 1; }
  calls=$(sed -E 's/^([a-z_0-9]+)\((.*)$/\1 \2/' "$clean/trace" | awk -v dir="$clean/run/" '
    /^getcwd / { started = 1 }
    /^[a-z_0-9]+ / { count[$1]++; if (started && $1 != "exit_group") {
      index_++; beside = ($0 ~ /MYKEYS\.|\.tembo-|TMB/) ? 1 : 0
      lock = ($0 ~ /MYKEYS\.LCK/ && ($1 == "unlink" || $0 ~ /O_CREAT/)) ? 1 : 0
      commit = ($1 == "rename" && $0 ~ /"[^"]*\/MYKEYS\.SET"\)/) ? 1 : 0
      call = $0; sub(/ /, "(", call)
      while ((at = index(call, dir)) > 0) call = substr(call, 1, at - 1) substr(call, at + length(dir))
      if ($1 != "getrandom") print index_, $1, count[$1], beside, lock, commit, substr(call, 1, 90) } }')
  first_lock=$(awk '$5 { print $1; exit }' <<< "$calls")
  last_lock=$(awk '$5 { last = $1 } END { print last }' <<< "$calls")
  commit=$(awk '$6 { print $1; exit }' <<< "$calls")
  [ -n "$first_lock" ] && [ -n "$commit" ] || { echo "$pair: a clean run of A took no lock or replaced nothing"; exit 1; }
  held_calls=$(awk -v from="$first_lock" -v to="$last_lock" -v every="$lock_calls" -v stride="$STRIDE" '
    (every == "every" && $1 >= from && $1 <= to) || $4 || $1 % stride == 0 { print }' <<< "$calls")
  echo "$pair: A has $(wc -l <<< "$calls") calls, the lock from call $first_lock to $last_lock," \
       "replacement at ${commit:-none}; held at $(wc -l <<< "$held_calls")"
  while read -r index name occurrence _ _ _ call; do
    if ((running >= PARALLEL)); then wait -n; running=$((running - 1)); fi
    job=$((job + 1))
    interleave "$job" "$pair" "$a" "$b" "$index" "$name" "$occurrence" "$commit" "$call" &
    running=$((running + 1))
  done <<< "$held_calls"
done
wait
for dir in "$scratch"/job*; do
  runs=$((runs + 1))
  if [ -s "$dir/failures" ]; then cat "$dir/failures"; failures=$((failures + 1)); fi
  if [ -s "$dir/notes" ]; then cat "$dir/notes"; notes=$((notes + 1)); fi
done
echo "$runs interleavings, $failures failed, $notes with a note"
[ "$failures" -eq 0 ]
