#!/usr/bin/env bash
# The CPU the game's window takes on the shop floor, against the bare window (bench/idle/), both under
# a virtual X server (Xvfb, software GL), each measured over 10 s from /proc/PID/stat (user + system).
# Prints both figures and their ratio beside its bound (at most 2x). Needs Xvfb and xdotool (the
# start button is clicked with it).
#   bash scripts/idle_cpu.sh          the floor with no adverts (--offline)
#   bash scripts/idle_cpu.sh banner   the floor with live adverts: still pages from a loopback host
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build-release}"
BUILD_DIR="$build" bash scripts/build.sh -DCMAKE_BUILD_TYPE=Release
# Only this measure needs a virtual X server, so its packages are installed here, not by setup.sh.
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends xvfb xdotool >&2
fi

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display of its own, with a screen the window fits on as it would on a laptop.
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# Percent of one core a process used over the next 10 seconds.
cpu() {
  local pid=$1 hz a b
  hz=$(getconf CLK_TCK)
  a=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  sleep 10
  b=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  awk -v a="$a" -v b="$b" -v hz="$hz" 'BEGIN {printf "%.1f", (b - a) * 100 / hz / 10}'
}

# A save on the floor (the first launch played headless), then the window on it: the title's start
# clicked, and the floor left to fill with customers before the measure.
"$build/kitchencar" --headless --script tests/scripts/relaunch/1-first-launch.txt --save "$work/save.sqlite" >/dev/null
adverts=(--offline)
if [ "${1:-}" = "banner" ]; then
  "$build/kc_still_pages" >"$work/host" &
  pids+=($!)
  for _ in $(seq 50); do [ -s "$work/host" ] && break; sleep 0.1; done
  adverts=(--ad-host "$(head -1 "$work/host")")
fi
"$build/kitchencar" --save "$work/save.sqlite" "${adverts[@]}" >/dev/null 2>&1 &
game=$!
pids+=("$game")
window=$(xdotool search --sync --onlyvisible --pid "$game" | head -1)
sleep 2
read -r w h < <(xdotool getwindowgeometry --shell "$window" | awk -F= '/WIDTH/ {w=$2} /HEIGHT/ {h=$2} END {print w, h}')
# The start button sits at (320, 720) of the 640 x 960 stage, shown "show all" in the window.
read -r x y < <(awk -v w="$w" -v h="$h" 'BEGIN {s = w / 640 < h / 960 ? w / 640 : h / 960;
  printf "%d %d\n", (w - 640 * s) / 2 + 320 * s, (h - 960 * s) / 2 + 720 * s}')
xdotool mousemove --window "$window" "$x" "$y" click 1
sleep 20
game_cpu=$(cpu "$game")
kill "$game"

"$build/kc_bare_window" >/dev/null 2>&1 &
bare=$!
pids+=("$bare")
sleep 3
bare_cpu=$(cpu "$bare")
kill "$bare"

awk -v g="$game_cpu" -v b="$bare_cpu" 'BEGIN {
  printf "game window on the floor: %s%% of a core\nbare window: %s%% of a core\n", g, b
  printf "ratio %.2f (target: at most 2)\n", (b > 0 ? g / b : 0) }'
