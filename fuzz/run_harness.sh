#!/usr/bin/env bash
# Replays a libFuzzer harness over every input of its folders, then fuzzes it
# briefly with a fixed seed on inputs of at most 4 KB.
#   run_harness.sh HARNESS WORKDIR INPUT_DIR...
# The environment may set ZX_FUZZ_RUNS (default 4000) and ZX_FUZZ_SECONDS (5):
# a few seconds per harness keep the whole suite short; tools/fuzz.sh runs
# the long campaigns.
set -euo pipefail
harness="$1"; work="$2"; shift 2
rm -rf "$work"; mkdir -p "$work/new" "$work/crashes"
inputs=(); files=()
for d in "$@"; do
  [ -d "$d" ] || continue
  inputs+=("$d")
  while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$d" -type f -print0 | sort -z)
done
# Every seed and regression input once, whole, whatever its size.
if [ ${#files[@]} -gt 0 ]; then
  "$harness" -rss_limit_mb=2048 -timeout=60 -artifact_prefix="$work/crashes/" "${files[@]}"
fi
# New inputs the run finds go to $work/new, never into the source tree.
exec "$harness" -seed=1 -runs="${ZX_FUZZ_RUNS:-4000}" -max_total_time="${ZX_FUZZ_SECONDS:-5}" -max_len=4096 \
  -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/crashes/" "$work/new" "${inputs[@]}"
