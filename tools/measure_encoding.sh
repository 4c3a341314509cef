#!/usr/bin/env bash
# How often the project file reader takes a file's encoding wrongly, this
# tree's reader beside those of earlier commits: one table of
# bench/measure_file_encoding with a column of each.
#
#   tools/measure_encoding.sh                      # against 163b77d 181b000 a90ed46
#   tools/measure_encoding.sh 163b77d              # the first commit named is the one compared with
#   tools/measure_encoding.sh --only look-alike --only "block Cyrillic" a90ed46
#                                                  # only the classes whose names hold one of those
#
# Each commit's files of the reader (project/ProjectFile.h and .cpp, and
# project/FileEncoding.h and .cpp where the commit has them, as git ls-tree
# finds them) are taken with git show into <build>/measure_readers/<commit>/
# (a file is rewritten only when it changed, and one the commit lacks is
# taken away), the build folder (default build/, or $ZENTRIX_BUILD_DIR, already
# configured) is given them as ZX_MEASURE_READERS just for the build of
# their programs, and the programs are run. The variable is taken out of
# the folder's cache again before the run (and when the build fails), so a
# later build of the folder compiles no old reader. Nothing is written
# outside the build folder. CMAKE_BUILD_PARALLEL_LEVEL sets the build's jobs
# (default 4).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$here/tools/commit_files.sh"
build="${ZENTRIX_BUILD_DIR:-$here/build}"
commits=()
only=()
while [ $# -gt 0 ]; do
  case "$1" in
    --only) [ $# -ge 2 ] || { echo "--only takes the text of the classes to measure" >&2; exit 2; }
            only+=(--only "$2"); shift 2 ;;
    *) commits+=("$1"); shift ;;
  esac
done
[ ${#commits[@]} -gt 0 ] || commits=(163b77d 181b000 a90ed46)
[ -f "$build/CMakeCache.txt" ] || { echo "configure $build first (tools/setup.sh)" >&2; exit 1; }

readers=()
targets=(measure_file_encoding)
# The files the reader may consist of; bench/CMakeLists.txt compiles the
# .cpp files of those a commit has.
reader_files=(project/ProjectFile.h project/ProjectFile.cpp project/FileEncoding.h project/FileEncoding.cpp)
for commit in "${commits[@]}"; do
  dir="$build/measure_readers/$commit"
  git -C "$here" rev-parse -q --verify "$commit^{commit}" > /dev/null || { echo "no commit $commit" >&2; exit 1; }
  mapfile -t present < <(git -C "$here" ls-tree --name-only "$commit" -- "${reader_files[@]}")
  for path in "${reader_files[@]}"; do
    case " ${present[*]} " in *" $path "*) ;; *) rm -f "$dir/$path" ;; esac
  done
  commit_files "$here" "$commit" "$dir" "${present[@]}"
  readers+=("$commit=$dir")
  targets+=("measure_file_encoding_$commit")
done

forget() { cmake -U ZX_MEASURE_READERS -S "$here" -B "$build" > /dev/null; }
trap forget EXIT
cmake -S "$here" -B "$build" "-DZX_MEASURE_READERS=$(IFS=';'; echo "${readers[*]}")" > /dev/null
cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-4}" --target "${targets[@]}" >&2
forget
trap - EXIT
"$build/bench/measure_file_encoding" ${only[@]+"${only[@]}"} "${commits[@]}"
