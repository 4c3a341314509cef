#!/usr/bin/env bash
# Replays a libFuzzer harness over its inputs, then fuzzes it briefly with a
# fixed seed. Usage: run_harness.sh HARNESS WORKDIR INPUT_DIR... ; the
# environment may set ZX_FUZZ_RUNS (default 4000) and ZX_FUZZ_SECONDS (30).
set -euo pipefail
harness="$1"; work="$2"; shift 2
rm -rf "$work"; mkdir -p "$work/new" "$work/crashes"
inputs=()
for d in "$@"; do [ -d "$d" ] && inputs+=("$d"); done
# New inputs the run finds go to $work/new, never into the source tree.
exec "$harness" -seed=1 -runs="${ZX_FUZZ_RUNS:-4000}" -max_total_time="${ZX_FUZZ_SECONDS:-30}" \
  -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/crashes/" "$work/new" "${inputs[@]}"
