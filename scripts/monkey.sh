#!/usr/bin/env bash
# The monkey: HOURS of virtual random play of the whole game headless, with its invariants checked
# after every action and dead-end searches along the way; every failure is shrunk to a reproducing
# script under the output folder. Prints the figures; exit code 1 when anything failed.
#   bash scripts/monkey.sh HOURS [SEED]
# SEED: the run's seed (default: a fresh one, printed; the same seed plays the same run again).
# BUILD_DIR: the build (default build/; build-asan for the sanitizers, configured with
# -DKC_SANITIZE=ON); MONKEY_OUT: journals and reports (default BUILD_DIR/monkey-out); MONKEY_ARGS:
# more arguments for kc_monkey (see kc_monkey --help).
set -euo pipefail
cd "$(dirname "$0")/.."
hours="${1:?usage: monkey.sh HOURS [SEED]}"
seed="${2:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}"
build="${BUILD_DIR:-build}"
bash scripts/setup.sh
if [ ! -f "$build/CMakeCache.txt" ]; then cmake -S . -B "$build" -G Ninja >/dev/null; fi
cmake --build "$build" -j "$(nproc)" --target kc_monkey kitchencar
out="${MONKEY_OUT:-$build/monkey-out}"
# Memory that system libraries keep until exit is not ours to fix (see the file).
export LSAN_OPTIONS="suppressions=$PWD/.ci/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
echo "monkey: $hours virtual hours, seed $seed, reports in $out/seed-$seed"
# shellcheck disable=SC2086
exec "$build/kc_monkey" --hours "$hours" --seed "$seed" --out "$out" ${MONKEY_ARGS:-}
