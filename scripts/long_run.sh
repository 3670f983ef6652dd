#!/usr/bin/env bash
# The long run: the monkey for 24 virtual hours under AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/), then the kill harness (1000 kills) and every fuzz target for 60 s each when those
# scripts are there; prints the figures of each and exit code 1 when anything failed.
#   bash scripts/long_run.sh
# LONG_SEED: the monkey's seed (default 1); LONG_HOURS: its virtual hours (default 24).
set -uo pipefail
cd "$(dirname "$0")/.."
seed="${LONG_SEED:-1}"
hours="${LONG_HOURS:-24}"
bash scripts/setup.sh || exit 2
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKC_SANITIZE=ON -DKC_BENCH=OFF >/dev/null || exit 2
status=0
log="$(mktemp "${TMPDIR:-/tmp}/kc-long-XXXXXX")"
started=$(date +%s)
BUILD_DIR=build-asan MONKEY_OUT=build-asan/monkey-long bash scripts/monkey.sh "$hours" "$seed" | tee "$log" ||
  status=1
monkey_seconds=$(($(date +%s) - started))
kill_result="not run (scripts/kill_test.sh is missing)"
if [ -f scripts/kill_test.sh ]; then
  if bash scripts/kill_test.sh 1000; then kill_result="passed"; else kill_result="FAILED"; status=1; fi
fi
fuzz_result="not run (scripts/fuzz.sh is missing)"
if [ -f scripts/fuzz.sh ]; then
  if bash scripts/fuzz.sh 60; then fuzz_result="passed"; else fuzz_result="FAILED"; status=1; fi
fi
echo
echo "== long run =="
figures=$(grep '^monkey figures:' "$log" | tail -1)
failures=$(grep '^monkey failures:' "$log" | tail -1)
figure() { echo "$1" | grep -o "[0-9.]* $2" | head -1 | cut -d' ' -f1; }
echo "monkey (ASan/UBSan, seed $seed, ${monkey_seconds} s):"
echo "  virtual hours:      $(figure "$figures" 'virtual hours')"
echo "  actions:            $(figure "$figures" actions)"
echo "  launches:           $(figure "$figures" launches)"
echo "  dead-end searches:  $(figure "$figures" 'dead-end searches')"
echo "  sanitizer reports:  $(figure "$failures" 'sanitizer reports')"
echo "  hangs:              $(figure "$failures" hangs)"
echo "  dead ends:          $(figure "$failures" 'dead ends')"
echo "  invariant failures: $(figure "$failures" 'invariant failures')"
echo "  defects:            $(figure "$failures" defects)"
echo "  crashes:            $(figure "$failures" crashes)"
echo "  exceptions:         $(figure "$failures" exceptions)"
grep '^monkey report:' "$log" | sed 's/^/  /'
echo "kill harness (1000 kills): $kill_result"
echo "fuzzing (60 s a target):   $fuzz_result"
rm -f "$log"
exit "$status"
