#!/usr/bin/env bash
# Runs every libFuzzer target in a folder for a few seconds each, over its seed corpus when the
# repository has one (tests/fuzz/corpus/<target>) and the seeds the build wrote (fuzz-seeds/), up
# to FUZZ_JOBS targets at once (default: the core count). Inputs grow up to 1 MiB, so a reader that
# builds far more than a file's size (many records over the same bytes) meets the RSS and
# single-allocation limits. Any crash, leak, input that takes over 25 s or limit reached fails the
# run.
set -euo pipefail
dir=${1:?fuzz target folder}
seconds=${2:-5}
jobs=${FUZZ_JOBS:-$(nproc)}
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

run_one() {
  local target=$1 name work seeds=()
  name=$(basename "$target")
  work="$out/$name"
  mkdir -p "$work/corpus"
  [ -d "$root/tests/fuzz/corpus/$name" ] && seeds+=("$root/tests/fuzz/corpus/$name")
  # Seeds that the fixture writers made at build time (tests/fuzz/seed_writer.cpp).
  [ -d "$dir/../fuzz-seeds/$name" ] && seeds+=("$dir/../fuzz-seeds/$name")
  if "$target" -max_total_time="$seconds" -max_len=1048576 -timeout=25 -rss_limit_mb=2048 \
      -malloc_limit_mb=1024 -artifact_prefix="$work/" "$work/corpus" "${seeds[@]}" >"$work/log" 2>&1; then
    echo ok >"$work/status"
  else
    echo failed >"$work/status"
  fi
}

targets=()
shopt -s nullglob
for target in "$dir"/*; do
  [ -f "$target" ] && [ -x "$target" ] && targets+=("$target")
done
echo "fuzz: ${#targets[@]} targets for ${seconds}s each, $jobs at once"
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_one "$target" &
  running=$((running + 1))
done
wait || true

failed=0
for target in "${targets[@]}"; do
  name=$(basename "$target")
  if [ "$(cat "$out/$name/status" 2>/dev/null)" = ok ]; then
    echo "fuzz: $name: $(tail -n 1 "$out/$name/log")"
  else
    echo "fuzz: $name FAILED"
    tail -n 50 "$out/$name/log" || true
    for artifact in "$out/$name"/crash-* "$out/$name"/leak-* "$out/$name"/timeout-* "$out/$name"/oom-*; do
      [ -f "$artifact" ] || continue
      # Small inputs are printed whole so that a CI log alone reproduces the fault.
      if [ "$(stat -c %s "$artifact")" -le 16384 ]; then
        echo "fuzz: $name $(basename "$artifact") (base64): $(base64 -w0 "$artifact")"
      else
        echo "fuzz: $name $(basename "$artifact"): $(stat -c %s "$artifact") bytes"
      fi
    done
    failed=$((failed + 1))
  fi
done
if [ "$failed" -gt 0 ]; then
  echo "fuzz: $failed of ${#targets[@]} targets failed"
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran clean"
