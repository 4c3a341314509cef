#!/usr/bin/env bash
# tools/test_run_folder.sh (its path the first argument) on three runs: one
# that left nothing, one that left a file in TMPDIR, one that left a folder
# it made read-only in HOME. `end` exits 0 only when nothing was left,
# lists what was, and removes the folder and its link whatever it found.
set -uo pipefail
script="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/zxcheck-XXXXXX")"
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

# check NAME LEAVE STATUS LISTED: a run whose tests ran LEAVE in its folder;
# `end` must exit with STATUS and list LISTED (a line, "" for none).
check() {
  local name="$1" leave="$2" status="$3" listed="$4"
  local link="$work/test-run" folder out code
  if ! TMPDIR="$work" bash "$script" start "$link" >/dev/null; then
    fail "$name: start failed"
    return
  fi
  folder="$(readlink "$link")"
  (cd "$folder" && eval "$leave")
  out="$(TMPDIR="$work" bash "$script" end "$link" 2>&1)"
  code=$?
  [ "$code" = "$status" ] || fail "$name: end exited $code, not $status: $out"
  [ -z "$listed" ] || grep -qxF -- "$listed" <<<"$out" || fail "$name: end did not list $listed: $out"
  { [ ! -e "$folder" ] && [ ! -L "$link" ]; } || fail "$name: the folder or its link is still there"
}

check "nothing left" ":" 0 ""
check "a file left in TMPDIR" "echo x > tmp/left.txt" 1 "./tmp/left.txt"
check "a read-only folder left in HOME" "mkdir -p home/kept/in && chmod 500 home/kept" 1 "./home/kept/in"
exit "$failed"
