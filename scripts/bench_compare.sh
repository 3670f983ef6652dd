#!/usr/bin/env bash
# Runs benchmarks of this tree and of an older commit side by side on this machine: both built in
# release mode (the older one from `git archive` into build-compare/), then run in turns, five of
# each, and the median of every counter and time printed for both with the new/old ratio.
#   bash scripts/bench_compare.sh COMMIT [FILTER]     (FILTER: default 'FloorTick|FloorHour')
set -euo pipefail
cd "$(dirname "$0")/.."
commit="${1:?usage: bench_compare.sh COMMIT [FILTER]}"
filter="${2:-FloorTick|FloorHour}"
BUILD_DIR=build-release bash scripts/build.sh -DCMAKE_BUILD_TYPE=Release
old="build-compare/$(git rev-parse --short "$commit")"
if [ ! -x "$old/build/kc_bench" ]; then
  rm -rf "$old" && mkdir -p "$old/src"
  git archive "$commit" | tar -x -C "$old/src"
  cmake -S "$old/src" -B "$old/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$old/build" -j "$(nproc)" --target kc_bench
fi
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
for i in 1 2 3 4 5; do
  "$old/build/kc_bench" --benchmark_filter="$filter" --benchmark_format=json 2>/dev/null >"$out/old$i.json"
  build-release/kc_bench --benchmark_filter="$filter" --benchmark_format=json 2>/dev/null >"$out/new$i.json"
done
python3 - "$out" <<'PY'
import glob, json, os, statistics, sys
def load(prefix):
    runs = {}
    for path in sorted(glob.glob(os.path.join(sys.argv[1], prefix + "*.json"))):
        with open(path) as f:
            for b in json.load(f)["benchmarks"]:
                for k, v in b.items():
                    if k in ("real_time", "cpu_time") or (isinstance(v, float) and k not in
                            ("family_index", "per_family_instance_index", "repetitions",
                             "repetition_index", "threads", "iterations")):
                        runs.setdefault((b["name"], k), []).append(float(v))
    return runs
old, new = load("old"), load("new")
print(f"{'benchmark':40} {'value':18} {'old':>12} {'new':>12} {'new/old':>8}")
for key in sorted(new):
    if key not in old:
        continue
    o, n = statistics.median(old[key]), statistics.median(new[key])
    print(f"{key[0]:40} {key[1]:18} {o:12.4g} {n:12.4g} {n / o if o else 0:8.3f}")
PY
