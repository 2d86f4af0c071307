#!/usr/bin/env bash
# Runs every libFuzzer target in a folder for a few seconds each, over its seed corpus when the
# repository has one (tests/fuzz/corpus/<target>). Any crash, leak or input that takes over 25 s
# fails the run.
set -euo pipefail
dir=${1:?fuzz target folder}
seconds=${2:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
count=0
shopt -s nullglob
for target in "$dir"/*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  work=$(mktemp -d)
  seeds=()
  [ -d "$root/tests/fuzz/corpus/$name" ] && seeds=("$root/tests/fuzz/corpus/$name")
  echo "fuzz: $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
    -artifact_prefix="$work/" "$work" "${seeds[@]}" 2>"$work/log" || { tail -50 "$work/log"; exit 1; }
  tail -1 "$work/log"
  rm -rf "$work"
  count=$((count + 1))
done
echo "fuzz: $count targets ran clean"
