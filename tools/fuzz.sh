#!/usr/bin/env bash
# Longer fuzz campaigns: builds every harness (also those that need the
# layers up to the card routines) with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# in build-fuzz/, then fuzzes each for the given time. New inputs go to
# build-fuzz/campaign/<harness>/new; crashes to .../crashes (copy the ones you
# mend into fuzz/regress/<harness>/).
#   tools/fuzz.sh [SECONDS_PER_HARNESS] [HARNESS...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-600}"; shift || true
build="${ZENTRIX_FUZZ_BUILD_DIR:-$here/build-fuzz}"
cxx="$(command -v clang++ || command -v clang++-14)"
if [ ! -f "$build/build.ninja" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$here/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$cxx" -DZX_FUZZ_FULL=ON "${launcher[@]}"
fi
cmake --build "$build" --parallel "$(nproc)"
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for f in "$here"/fuzz/fuzz_*.cpp; do n="$(basename "$f" .cpp)"; harnesses+=("${n#fuzz_}"); done
fi
export QT_QPA_PLATFORM=offscreen
status=0
for h in "${harnesses[@]}"; do
  work="$build/campaign/$h"
  mkdir -p "$work/new" "$work/crashes"
  echo "== $h ($seconds s)"
  # keep what earlier campaigns found: no rm of $work/new
  # the harness's seed and regression folders, those it has
  inputs=("$work/new")
  for d in "$here/fuzz/corpus/$h" "$here/fuzz/regress/$h"; do
    [ -d "$d" ] && inputs+=("$d")
  done
  "$build/fuzz_$h" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/crashes/" "${inputs[@]}" || status=1
done
exit $status
