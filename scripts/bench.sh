#!/usr/bin/env bash
# Builds in release mode and runs the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build-release bash scripts/build.sh -DCMAKE_BUILD_TYPE=Release
build-release/kc_bench "$@"
