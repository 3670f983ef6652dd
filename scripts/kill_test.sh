#!/usr/bin/env bash
# The kill harness: COUNT kills with SIGKILL of the real game at random moments of play (flushes
# included), each followed by the checks of the save and a launch of the game on it; prints the kills,
# lost, rolled back, half-written and failed opens. Exit code 1 when any check failed.
#   bash scripts/kill_test.sh COUNT
# KILL_SEED picks the plan of kills (default: a fresh one, printed); KILL_WORK the folder of the save
# and of the saves kept for faults (default: a temporary folder, removed when nothing failed);
# BUILD_DIR the build (default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
count="${1:?usage: kill_test.sh COUNT}"
build="${BUILD_DIR:-build}"
bash scripts/setup.sh
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "$(nproc)" --target kitchencar kc_kill_driver kc_kill_test
seed="${KILL_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}"
work="${KILL_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/kc-kill-XXXXXX")}"
status=0
"$build/kc_kill_test" --driver "$build/kc_kill_driver" --game "$build/kitchencar" --work "$work" \
  --kills "$count" --seed "$seed" || status=$?
if [ "$status" -eq 0 ] && [ -z "${KILL_WORK:-}" ]; then
  rm -rf "$work"
elif [ "$status" -ne 0 ]; then
  echo "kill test: failed; the saves of the faults are in $work (replay with KILL_SEED=$seed)" >&2
fi
exit "$status"
