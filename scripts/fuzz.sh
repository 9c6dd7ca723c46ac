#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (every library they link is
# instrumented) and runs each for a while, several side by side.
#
#   scripts/fuzz.sh [-t SECONDS] [-j JOBS] [-c CORPUS_ROOT] [-b BUILD_DIR] [-n] [TARGET ...]
#
#   -t  time per target (default 300 s)
#   -j  targets run at the same time, one process each (default: the number of
#       cores); every target still gets its full time
#   -c  where each target keeps its corpus, in CORPUS_ROOT/TARGET/ (default
#       fuzzers/corpus/); new inputs go there, the seeds (fuzzers/seeds/TARGET/)
#       are read as well and never written
#   -b  the clang build folder (default build-fuzz)
#   -n  only build the targets (a later call runs them)
#   TARGET  only these targets (default: every target the build has)
#
# A crash, leak or sanitizer report stops that target; its input is kept in
# BUILD_DIR/fuzz-artifacts/ and the script exits with 1 after the others ran.
# A fault listed in fuzzers/known-faults.txt (owned elsewhere and not mended
# yet) is reported loudly but does not fail the run.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$(pwd)

seconds=300
corpus_root=$source_dir/fuzzers/corpus
build_dir=$source_dir/build-fuzz
jobs=$(nproc)
build_only=false
while getopts "t:j:c:b:n" option; do
  case $option in
    t) seconds=$OPTARG ;;
    j) jobs=$OPTARG ;;
    c) corpus_root=$OPTARG ;;
    b) build_dir=$OPTARG ;;
    n) build_only=true ;;
    *) sed -n '2,20p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

# The longest input per target; a document nested deep enough to matter is
# hundreds of kilobytes.
max_len_of() {
  case $1 in
    XmlParseFuzzer) echo 400000 ;;
    CommandFrameFuzzer) echo 65536 ;;
    *) echo 4096 ;;
  esac
}

if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is missing (Debian packages clang and libclang-rt-14-dev)" >&2
  exit 2
fi
CC=clang CXX=clang++ cmake -S "$source_dir" -B "$build_dir" -G Ninja -DZEVO_FUZZ=ON >/dev/null
cmake --build "$build_dir" -j "${ZEVO_BUILD_JOBS:-$(nproc)}" --target zevo_fuzzers
if $build_only; then
  exit 0
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in "$build_dir"/fuzzers/*Fuzzer; do
    targets+=("$(basename "$program")")
  done
fi

artifacts=$build_dir/fuzz-artifacts
mkdir -p "$artifacts"
known_faults=$source_dir/fuzzers/known-faults.txt

# Runs one target; its log and exit status land in the artifacts folder.
run_target() {
  local target=$1
  local program=$build_dir/fuzzers/$target
  local corpus=$corpus_root/$target
  local status=0
  mkdir -p "$corpus"
  "$program" -max_total_time="$seconds" -max_len="$(max_len_of "$target")" -timeout=25 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
    "$corpus" "$source_dir/fuzzers/seeds/$target" >"$artifacts/$target.log" 2>&1 || status=$?
  echo "$status" >"$artifacts/$target.status"
}

failed=()
known=()
runnable=()
for target in "${targets[@]}"; do
  if [ -x "$build_dir/fuzzers/$target" ]; then
    runnable+=("$target")
  else
    echo "fuzz.sh: no fuzz target $target" >&2
    failed+=("$target")
  fi
done

echo "== ${#runnable[@]} targets, ${seconds} s each, ${jobs} at a time, corpus $corpus_root"
running=0
for target in "${runnable[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  rm -f "$artifacts/$target.status"
  run_target "$target" &
  running=$((running + 1))
done
wait || true

# The reports, in the order the targets were given.
for target in "${runnable[@]}"; do
  log=$artifacts/$target.log
  status=$(cat "$artifacts/$target.status" 2>/dev/null || echo 125)
  echo "== $target"
  grep -E "^(#[0-9]+ +DONE|Done [0-9]+ runs|stat::number_of_executed_units)" "$log" | tail -2 || true
  if [ "$status" -eq 0 ]; then
    continue
  fi
  tail -40 "$log"
  # A known fault: "TARGET<TAB>text of its report" (lines starting with # are notes).
  match=""
  if [ -f "$known_faults" ]; then
    while IFS=$'\t' read -r name pattern; do
      case $name in ''|'#'*) continue ;; esac
      if [ "$name" = "$target" ] && grep -qF -- "$pattern" "$log"; then
        match=$pattern
        break
      fi
    done <"$known_faults"
  fi
  if [ -n "$match" ]; then
    echo "fuzz.sh: $target hit the KNOWN fault \"$match\" (fuzzers/known-faults.txt); its owner mends it" >&2
    known+=("$target")
  else
    echo "fuzz.sh: $target FAILED (exit $status); log $log, input in $artifacts/" >&2
    failed+=("$target")
  fi
done

if [ ${#known[@]} -gt 0 ]; then
  echo "fuzz.sh: known faults still open in: ${known[*]}" >&2
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: failed: ${failed[*]}" >&2
  exit 1
fi
if [ ${#known[@]} -eq 0 ]; then
  echo "fuzz.sh: every target ran ${seconds} s without a fault"
else
  echo "fuzz.sh: no new fault"
fi
