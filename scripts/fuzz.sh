#!/usr/bin/env bash
# Fuzzing: every libFuzzer target of tests/fuzz/ (the asset library, the texts, the talk and episode
# records, the script reader) for SECONDS each, on the kept corpus of tests/fuzz/corpus/, built with
# clang, AddressSanitizer and UndefinedBehaviorSanitizer into build-fuzz/. Then the whole-program
# check: the game of the same build started headless on data folders made from a sample of the data
# targets' inputs (kept and new) must exit 0 (the data loads) or 2 with a message naming the data
# folder, and never crash, hang or report a sanitizer fault. Prints each target's execs and new
# crashes, then the game's runs; exit code 1 when anything was found.
#   bash scripts/fuzz.sh SECONDS
# FUZZ_WORK: the folder of the new inputs, the crashes and the game's faults (default: a temporary
# folder, removed when nothing was found); FUZZ_GAME_RUNS: how many inputs of each data target the game
# is started on (default 20); FUZZ_BUILD_DIR: the build (default build-fuzz/).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:?usage: fuzz.sh SECONDS}"
build="${FUZZ_BUILD_DIR:-build-fuzz}"
game_runs="${FUZZ_GAME_RUNS:-20}"
targets=(assets text talks episodes script)
bash scripts/setup.sh fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKC_FUZZ=ON \
  -DKC_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target kitchencar kc_fuzz_data_folder "${targets[@]/#/fuzz_}"
work="${FUZZ_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/kc-fuzz-XXXXXX")}"
mkdir -p "$work"
found=0

echo "fuzz: $seconds s a target, new inputs and crashes in $work"
for t in "${targets[@]}"; do
  mkdir -p "$work/$t/corpus" "$work/$t/crashes"
  execs=0
  start=$(date +%s)
  left="$seconds"
  round=0
  # A crash stops libFuzzer: it starts again on what it found so far until the time is spent.
  while [ "$left" -gt 0 ] && [ "$round" -lt 10 ]; do
    round=$((round + 1))
    log="$work/$t/log-$round"
    "$build/fuzz_$t" -max_total_time="$left" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$work/$t/crashes/" -dict="tests/fuzz/dict/$t.dict" \
      "$work/$t/corpus" "tests/fuzz/corpus/$t" >"$log" 2>&1 || true
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    execs=$((execs + ${n:-0}))
    left=$((seconds - ($(date +%s) - start)))
  done
  crashes=$(find "$work/$t/crashes" -type f | wc -l)
  printf '%-9s execs %d, new crashes %d\n' "$t" "$execs" "$crashes"
  if [ "$crashes" -gt 0 ]; then
    found=1
    for crash in "$work/$t/crashes"/*; do
      echo "  $crash"
      grep -h -m 3 -E 'fuzz finding|ERROR: |runtime error' "$work/$t"/log-* | sed 's/^/    /' || true
    done
  fi
done

# The whole game on fuzzed data folders.
game="$work/game"
mkdir -p "$game/faults"
printf 'wait 500\n' >"$game/title.txt"
export ASAN_OPTIONS="exitcode=86:detect_leaks=1"
export UBSAN_OPTIONS="exitcode=86:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/.ci/lsan.supp:print_suppressions=0"
runs=0
loaded=0
refused=0
faults=0
for t in assets text talks episodes; do
  mapfile -t inputs < <(find "tests/fuzz/corpus/$t" "$work/$t/corpus" -type f | shuf -n "$game_runs")
  for input in "${inputs[@]}"; do
    runs=$((runs + 1))
    "$build/kc_fuzz_data_folder" "$t" "$input" data "$game/data"
    rm -f "$game/save.sqlite"*
    rc=0
    timeout 120 "$build/kitchencar" --headless --data "$game/data" --save "$game/save.sqlite" \
      --script "$game/title.txt" >/dev/null 2>"$game/err" || rc=$?
    why=""
    if grep -q -E 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$game/err"; then
      why="a sanitizer report"
    elif [ "$rc" -eq 0 ]; then
      loaded=$((loaded + 1))
    elif [ "$rc" -eq 2 ] && grep -q -F "$game/data" "$game/err"; then
      refused=$((refused + 1))
    elif [ "$rc" -eq 2 ]; then
      why="exit 2 with a message that names no file of the data folder"
    elif [ "$rc" -eq 124 ]; then
      why="no title within 120 s"
    else
      why="exit $rc"
    fi
    if [ -n "$why" ]; then
      faults=$((faults + 1))
      cp "$input" "$game/faults/$t-$(basename "$input")"
      echo "game on $t input $input: $why"
      tail -n 5 "$game/err" | sed 's/^/    /'
    fi
  done
done
echo "game on fuzzed data: runs $runs, loaded $loaded, refused naming the file $refused, faults $faults"
[ "$faults" -eq 0 ] || found=1

if [ "$found" -eq 0 ] && [ -z "${FUZZ_WORK:-}" ]; then
  rm -rf "$work"
elif [ "$found" -ne 0 ]; then
  echo "fuzz: found faults; the inputs are in $work" >&2
fi
exit "$found"
