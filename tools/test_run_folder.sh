#!/usr/bin/env bash
# The folder a ctest run of the tests keeps its files in: ctest gives every
# test HOME, the XDG folders and TMPDIR inside it (tests/TestRun.cmake), and
# each test program makes its own home inside that again and removes it when
# it ends (tests/common/privatehome.h).
#   test_run_folder.sh start LINK  makes a new folder in $TMPDIR (or /tmp),
#                                  short of path for the sockets made in it,
#                                  and points the symbolic link LINK (in the
#                                  build folder) at it; a folder an earlier,
#                                  interrupted run left there goes first.
#   test_run_folder.sh end LINK    lists what the tests left in the folder,
#                                  removes it and LINK, and fails when
#                                  anything was left.
set -euo pipefail
what="$1"; link="$2"

# The folder LINK points at, when it is one of ours.
target() {
  local t
  t="$(readlink "$link" 2>/dev/null)" || return 0
  if [ -d "$t" ] && [ ! -L "$t" ] && [ -O "$t" ] && [[ "$(basename "$t")" == zxt-* ]]; then
    printf '%s' "$t"
  fi
}

remove() {
  local t
  t="$(target)"
  if [ -n "$t" ]; then
    # A folder a test made read-only and did not give back is removed too.
    chmod -R u+rwx "$t" 2>/dev/null || true
    rm -rf "$t"
  fi
  rm -f "$link"
}

case "$what" in
  start)
    remove
    made="$(mktemp -d "${TMPDIR:-/tmp}/zxt-XXXXXX")"
    mkdir -m 700 "$made/home" "$made/tmp" "$made/run"
    ln -s "$made" "$link"
    echo "the tests keep their files in $made"
    ;;
  end)
    t="$(target)"
    if [ -z "$t" ]; then
      echo "no folder of this run at $link (was the start of the run left out?)" >&2
      exit 1
    fi
    left="$(cd "$t" && find . -mindepth 1 \! \( -type d -empty \( -path ./home -o -path ./tmp -o -path ./run \) \) | sort)"
    remove
    if [ -n "$left" ]; then
      echo "the tests left these files in their folder (HOME is home/, TMPDIR is tmp/):"
      printf '%s\n' "$left"
      exit 1
    fi
    echo "the tests left nothing behind"
    ;;
  *)
    echo "usage: $0 start|end LINK" >&2
    exit 2
    ;;
esac
