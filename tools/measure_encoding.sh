#!/usr/bin/env bash
# How often the project file reader takes a file's encoding wrongly, this
# tree's reader beside those of earlier commits: one table of
# bench/measure_file_encoding with a column of each.
#
#   tools/measure_encoding.sh                      # against 163b77d 3ed5e9b a39c99b
#   tools/measure_encoding.sh 163b77d              # the first commit named is the one compared with
#
# Each commit's project/ProjectFile.h and .cpp are taken with git show into
# <build>/measure_readers/<commit>/ (a file is rewritten only when it
# changed), the build folder (default build/, or $ZENTRIX_BUILD_DIR, already
# configured) is given them as ZX_MEASURE_READERS, and the programs are
# built and run. Nothing is written outside the build folder.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$here/tools/commit_files.sh"
build="${ZENTRIX_BUILD_DIR:-$here/build}"
commits=("$@")
[ ${#commits[@]} -gt 0 ] || commits=(163b77d 3ed5e9b a39c99b)
[ -f "$build/CMakeCache.txt" ] || { echo "configure $build first (tools/setup.sh)" >&2; exit 1; }

readers=()
targets=(measure_file_encoding)
for commit in "${commits[@]}"; do
  dir="$build/measure_readers/$commit"
  commit_files "$here" "$commit" "$dir" project/ProjectFile.h project/ProjectFile.cpp
  readers+=("$commit=$dir")
  targets+=("measure_file_encoding_$commit")
done

cmake -S "$here" -B "$build" "-DZX_MEASURE_READERS=$(IFS=';'; echo "${readers[*]}")" > /dev/null
cmake --build "$build" --parallel 4 --target "${targets[@]}" >&2
"$build/bench/measure_file_encoding"
