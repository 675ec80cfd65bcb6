#!/usr/bin/env bash
# Gives every libFuzzer target of a clang build a short run from its seed corpus (fuzz/<path>/corpus/<target>/),
# several at once. New inputs go to a scratch folder, never into the tree; a crash prints the target's log
# and the input that caused it, and fails the run.
#   scripts/fuzz.sh [build folder, default build/clang] [seconds per target, default 20]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/clang}
seconds=${2:-20}
jobs=$(nproc); [ "$jobs" -gt 8 ] && jobs=8
scratch=$(mktemp -d "${TMPDIR:-/tmp}/plotwave-fuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

run_one() {
  local exe=$1 seconds=$2 scratch=$3 build=$4
  local rel=${exe#"$build"/} name
  name=$(basename "$exe")
  local corpus="$(dirname "$rel")/corpus/$name" work="$scratch/$name"
  mkdir -p "$work/new"
  if "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$work/" \
       "$work/new" "$corpus" >"$work/log" 2>&1; then
    echo "fuzz: $name: $(grep -o 'Done [0-9]* runs' "$work/log" | tail -1 || true)"
  else
    echo "fuzz: $name FAILED (from $corpus)"; tail -40 "$work/log"; ls "$work"/crash-* "$work"/timeout-* 2>/dev/null || true
    return 1
  fi
}
export -f run_one

mapfile -t targets < <(find "$build/fuzz" -type f -executable -name 'plotwave_*' ! -name '*_replay' | sort)
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no libFuzzer targets under $build/fuzz"; exit 1; }
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$scratch" "$build"
