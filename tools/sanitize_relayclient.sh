#!/usr/bin/env bash
# Builds the relay client library and its tests with AddressSanitizer (and
# UndefinedBehaviorSanitizer), then with ThreadSanitizer, and runs them.
# Usage: tools/sanitize_relayclient.sh [address|thread ...]   (default: both)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${ZENTRIX_SANITIZE_DIR:-$here/build-sanitize}"
kinds=("$@")
[ ${#kinds[@]} -eq 0 ] && kinds=(address thread)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
for kind in "${kinds[@]}"; do
  dir="$out/$kind"
  cmake -S "$here/tools/sanitize" -B "$dir" -G Ninja -DZX_SANITIZER="$kind" "${launcher[@]}" >/dev/null
  cmake --build "$dir" --parallel "$(nproc)"
  echo "== $kind sanitizer"
  # A sanitizer option's value ends at a blank, so the suppressions are named
  # relative to the folder the tests run in, which is where they are.
  (cd "$here/tools" &&
    ASAN_OPTIONS=detect_leaks=1 \
    UBSAN_OPTIONS=print_stacktrace=1 \
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=tsan-qt.supp" \
    QT_QPA_PLATFORM=offscreen "$dir/test_relayclient_sanitized" --gtest_brief=1)
done
