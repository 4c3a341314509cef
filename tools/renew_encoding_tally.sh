#!/usr/bin/env bash
# Writes the tally the guard of the reader's choice of encoding compares with
# (tests/project_encoding/guard_tally.tsv) from this tree's reader: after a
# change of the weighing whose figures are kept, or a change of the classes
# (test_project_encoding then fails on the number of files).
#
#   tools/renew_encoding_tally.sh      # then look at `git diff` of the tally
#
# Builds measure_file_encoding in the build folder (default build/, or
# $ZENTRIX_BUILD_DIR, already configured with the benchmarks) and writes its
# counts of the guard's classes (`measure_file_encoding --guard --tallies`,
# half a minute on one processor). The old tally is left as it was when the
# run fails.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZENTRIX_BUILD_DIR:-$here/build}"
tally="$here/tests/project_encoding/guard_tally.tsv"
[ -f "$build/CMakeCache.txt" ] || { echo "configure $build first (tools/setup.sh)" >&2; exit 1; }
cmake --build "$build" --target measure_file_encoding >&2 ||
  { echo "measure_file_encoding is built with the benchmarks (-DZENTRIX_BENCH=ON, libbenchmark-dev)" >&2; exit 1; }
trap 'rm -f "$tally.new"' EXIT
"$build/bench/measure_file_encoding" --guard --tallies > "$tally.new"
mv "$tally.new" "$tally"
echo "wrote $(wc -l < "$tally") rows to tests/project_encoding/guard_tally.tsv" >&2
