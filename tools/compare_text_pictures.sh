#!/usr/bin/env bash
# How often LED-scale lines and cells are the very picture QPainter draws,
# this tree's drawing beside that of earlier commits: one table of
# bench/compare_text_pictures with a column of each, and the cases equal at
# an earlier commit but not in this tree.
#
#   tools/compare_text_pictures.sh                 # against a90ed46
#   tools/compare_text_pictures.sh a90ed46 181b000
#   ZX_TEXT_CASES=2000 tools/compare_text_pictures.sh   # fewer cases (20,000 unless told)
#   ZX_TEXT_SEED=7 tools/compare_text_pictures.sh       # other cases (seed 1 unless told)
#
# Each commit's platform/fonts.h and .cpp are taken with git show into
# <build>/earlier_fonts/<commit>/src/ (a file is rewritten only when it
# changed) and the program is built from this tree's source against them in
# <build>/earlier_fonts/<commit>/build, a CMake project of its own
# (bench/earlier_fonts); this tree's program is built in the build folder
# (default build/, or $ZENTRIX_BUILD_DIR, already configured with the
# benchmarks). Every program draws the same cases and writes whether each
# was equal (an earlier commit's results are kept until its program is
# built anew); this tree's reads the others' and prints the table. Nothing
# is written outside the build folder. CMAKE_BUILD_PARALLEL_LEVEL sets the
# builds' jobs (default 3). Exits with 3 when a case equal at an
# earlier commit is not equal now.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$here/tools/commit_files.sh"
build="${ZENTRIX_BUILD_DIR:-$here/build}"
cases="${ZX_TEXT_CASES:-20000}"
seed="${ZX_TEXT_SEED:-1}"
commits=("$@")
[ ${#commits[@]} -gt 0 ] || commits=(a90ed46)
[ -f "$build/CMakeCache.txt" ] || { echo "configure $build first (tools/setup.sh)" >&2; exit 1; }

cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-3}" --target compare_text_pictures >&2
earlier=()
for commit in "${commits[@]}"; do
  dir="$build/earlier_fonts/$commit"
  commit_files "$here" "$commit" "$dir/src" platform/fonts.h platform/fonts.cpp
  if [ ! -f "$dir/build/CMakeCache.txt" ]; then
    cmake -S "$here/bench/earlier_fonts" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      "-DZX_FONTS_DIR=$dir/src" > /dev/null
  fi
  cmake --build "$dir/build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-3}" >&2
  # a commit's results are drawn once for each seed and number of cases
  results="$dir/results-$seed-$cases.txt"
  if [ ! "$results" -nt "$dir/build/compare_text_pictures" ]; then
    echo "drawing the cases with $commit's fonts" >&2
    "$dir/build/compare_text_pictures" --cases "$cases" --seed "$seed" --results "$results.part" > /dev/null
    mv "$results.part" "$results"
  fi
  earlier+=(--earlier "$commit=$results")
done
echo "drawing the cases with this tree's fonts" >&2
"$build/bench/compare_text_pictures" --cases "$cases" --seed "$seed" --results "$build/earlier_fonts/now.txt" \
  "${earlier[@]}"
