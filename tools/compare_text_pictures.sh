#!/usr/bin/env bash
# How often LED-scale lines and cells are the very picture QPainter draws,
# this tree's drawing beside that of earlier commits: one table of
# bench/compare_text_pictures with a column of each, over the cases of
# every seed, and the cases equal at an earlier commit but not in this tree.
#
#   tools/compare_text_pictures.sh                 # against a90ed46
#   tools/compare_text_pictures.sh a90ed46 181b000
#   ZX_TEXT_SEEDS="1 13 29" tools/compare_text_pictures.sh   # the cases of three seeds (1 unless told)
#   ZX_TEXT_SEED=7 tools/compare_text_pictures.sh       # one seed, as ZX_TEXT_SEEDS=7
#   ZX_TEXT_CASES=2000 tools/compare_text_pictures.sh   # fewer cases a seed (20,000 unless told)
#
# Each commit's platform/fonts.h and .cpp are taken with git show into
# <build>/earlier_fonts/<commit>/src/ (a file is rewritten only when it
# changed) and the program is built from this tree's source against them in
# <build>/earlier_fonts/<commit>/build, a CMake project of its own
# (bench/earlier_fonts); this tree's program is built in the build folder
# (default build/, or $ZENTRIX_BUILD_DIR, already configured with the
# benchmarks). Every program draws the same cases of each seed and writes
# how many pixels differ in each, into a file of its own for each seed and
# number of cases; the results of a program are kept until it is built anew.
# ZX_TEXT_JOBS drawings run at once (default 3). A program that fails (a
# signal, an exit status other than 0) is named with how it ended, and its
# file keeps the cases it reached; the others go on, and the table is
# printed for every build, each share over the cases that build drew, with
# the cases each build lost. Results that end in such a failure are not
# kept: the next run draws them again (a one-off kill is not that build's
# crash for good). Nothing is written outside the build folder.
# CMAKE_BUILD_PARALLEL_LEVEL sets the builds' jobs (default 3). Exits with 3
# when a case equal at an earlier commit is not equal now, and with 1 when
# this tree's program failed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$here/tools/commit_files.sh"
build="${ZENTRIX_BUILD_DIR:-$here/build}"
cases="${ZX_TEXT_CASES:-20000}"
read -r -a seeds <<< "${ZX_TEXT_SEEDS:-${ZX_TEXT_SEED:-1}}"
jobs="${ZX_TEXT_JOBS:-3}"
commits=("$@")
[ ${#commits[@]} -gt 0 ] || commits=(a90ed46)
[ -f "$build/CMakeCache.txt" ] || { echo "configure $build first (tools/setup.sh)" >&2; exit 1; }

cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-3}" --target compare_text_pictures >&2
for commit in "${commits[@]}"; do
  dir="$build/earlier_fonts/$commit"
  commit_files "$here" "$commit" "$dir/src" platform/fonts.h platform/fonts.cpp
  if [ ! -f "$dir/build/CMakeCache.txt" ]; then
    cmake -S "$here/bench/earlier_fonts" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      "-DZX_FONTS_DIR=$dir/src" > /dev/null
  fi
  cmake --build "$dir/build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-3}" >&2
done

# draw NAME PROGRAM SEED RESULTS: the results of one program for one seed,
# unless whole results of this very program are there. A program that fails
# leaves the cases it reached and a line that says how it ended, which this
# run reports and the next one draws again.
draw() {
  local name="$1" program="$2" seed="$3" results="$4" status=0 how
  if [ "$results" -nt "$program" ] && ! grep -q '^# failed:' "$results"; then
    return 0
  fi
  echo "drawing the cases of seed $seed with the fonts of $name" >&2
  "$program" --cases "$cases" --seed "$seed" --results "$results.part" > /dev/null || status=$?
  if [ "$status" -ne 0 ]; then
    if [ "$status" -gt 128 ]; then
      how="signal $((status - 128)) (SIG$(kill -l $((status - 128))))"
    else
      how="exit status $status"
    fi
    [ -s "$results.part" ] || echo "# seed $seed" > "$results.part"
    echo "# failed: its program ended with $how after $(grep -vc '^#' "$results.part" || true) cases" >> "$results.part"
    echo "the fonts of $name, seed $seed: the program ended with $how" >&2
  fi
  mv "$results.part" "$results"
}

mkdir -p "$build/earlier_fonts"
report=()
running=0
for seed in "${seeds[@]}"; do
  for name in "this tree" "${commits[@]}"; do
    if [ "$name" = "this tree" ]; then
      program="$build/bench/compare_text_pictures"
      results="$build/earlier_fonts/now-$seed-$cases.txt"
      report+=(--seed "$seed" --drawn "$results")
    else
      program="$build/earlier_fonts/$name/build/compare_text_pictures"
      results="$build/earlier_fonts/$name/results-$seed-$cases.txt"
      report+=(--earlier "$name=$results")
    fi
    if [ "$running" -ge "$jobs" ]; then
      wait -n
      running=$((running - 1))
    fi
    draw "$name" "$program" "$seed" "$results" &
    running=$((running + 1))
  done
done
while [ "$running" -gt 0 ]; do
  wait -n
  running=$((running - 1))
done
"$build/bench/compare_text_pictures" --cases "$cases" "${report[@]}"
