#!/usr/bin/env bash
# A harness whose scratch folder cannot be made stops with a message on
# stderr and a non-zero exit, and writes nothing: ZXFUZZ_SCRATCH names a
# folder that does not exist, then a file. The harness runs from an empty
# working folder with HOME and XDG_DATA_HOME inside the check's folder, so
# that a file it wrote would show there; the root folder is compared too.
#   check_scratch.sh HARNESS WORKDIR
set -euo pipefail
harness="$1"; work="$2"
rm -rf "$work"
mkdir -p "$work/cwd" "$work/home"
printf 'not a folder' > "$work/file"
root_before="$(ls -A /)"
failed=0
fail() { echo "FAIL ($scratch): $*"; failed=1; }
for scratch in "$work/missing" "$work/file"; do
  rc=0
  (cd "$work/cwd" && HOME="$work/home" XDG_DATA_HOME="$work/home" ZXFUZZ_SCRATCH="$scratch" \
     QT_QPA_PLATFORM=offscreen "$harness" > "$work/stdout" 2> "$work/stderr") || rc=$?
  [ "$rc" -ne 0 ] || fail "the harness ran (exit 0): $(cat "$work/stdout")"
  grep -qF "cannot make the scratch folder in $scratch" "$work/stderr" || fail "no message: $(cat "$work/stderr")"
  written="$(find "$work/cwd" "$work/home" -mindepth 1)"
  [ -z "$written" ] || fail "wrote: $written"
  [ ! -e "$work/missing" ] || fail "made $work/missing"
  [ "$(cat "$work/file")" = 'not a folder' ] || fail "changed $work/file"
  [ "$(ls -A /)" = "$root_before" ] || fail "wrote into /: $(diff <(echo "$root_before") <(ls -A /) || true)"
done
[ "$failed" -eq 0 ] && echo "the harness stops on both scratch folders and writes nothing"
exit "$failed"
