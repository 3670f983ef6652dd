#!/usr/bin/env bash
# The CPU the game's window takes on the shop floor, against the bare window (bench/idle/) drawing the
# way the game draws (software on the window's own framebuffer, only the changed rectangle sent: a
# box crossing the screen), both under a virtual X server (Xvfb), each measured over 10 s from
# /proc/PID/stat (user + system) with the X server's share over the same 10 s added. Prints the
# figures and the ratio beside its bound (at most 2x). First, the time from exec to a window that
# shows, the game's against the bare window's. Needs Xvfb and xdotool (the start button is clicked
# with it).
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
xserver=$!
pids+=("$xserver")
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# Percent of one core a process and the X server used over the next 10 seconds: "PROCESS X".
cpu() {
  local pid=$1 hz a b xa xb
  hz=$(getconf CLK_TCK)
  a=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  xa=$(awk '{print $14 + $15}' "/proc/$xserver/stat")
  sleep 10
  b=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  xb=$(awk '{print $14 + $15}' "/proc/$xserver/stat")
  awk -v a="$a" -v b="$b" -v xa="$xa" -v xb="$xb" -v hz="$hz" \
    'BEGIN {printf "%.1f %.1f\n", (b - a) * 100 / hz / 10, (xb - xa) * 100 / hz / 10}'
}

# A save on the floor (the first launch played headless), then the window on it: the title's start
# clicked, and the floor left to fill with customers before the measure.
"$build/kitchencar" --headless --script tests/scripts/relaunch/1-first-launch.txt --save "$work/save.sqlite" >/dev/null

# Milliseconds from the start of a program to its window showing (the game shows its window once its
# first frame is drawn), polled every few milliseconds; the median of five starts.
shows_ms() {
  local runs=() i pid start
  for i in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 &
    pid=$!
    until xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do sleep 0.005; done
    runs+=($((($(date +%s%N) - start) / 1000000)))
    kill "$pid"
    wait "$pid" 2>/dev/null || true
  done
  printf '%s\n' "${runs[@]}" | sort -n | sed -n 3p
}
game_start=$(shows_ms "$build/kitchencar" --save "$work/save.sqlite" --offline)
bare_start=$(shows_ms "$build/kc_bare_window" 0 still)
awk -v g="$game_start" -v b="$bare_start" 'BEGIN {
  printf "window start: the game shows its first frame at %d ms, the bare window at %d ms: ratio %.2f (target: at most 2)\n", g, b, (b > 0 ? g / b : 0) }'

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
read -r game_cpu game_x < <(cpu "$game")
kill "$game"

"$build/kc_bare_window" 0 moving >/dev/null 2>"$work/bare.log" &
bare=$!
pids+=("$bare")
sleep 3
kill -0 "$bare" 2>/dev/null || { echo "the bare window ended:" >&2; cat "$work/bare.log" >&2; exit 1; }
read -r bare_cpu bare_x < <(cpu "$bare")
kill "$bare"

awk -v g="$game_cpu" -v gx="$game_x" -v b="$bare_cpu" -v bx="$bare_x" 'BEGIN {
  printf "game window on the floor: %s%% of a core, the X server %s%%\n", g, gx
  printf "bare window (a box crossing it): %s%% of a core, the X server %s%%\n", b, bx
  printf "ratio %.2f with the X server (target: at most 2)\n", (b + bx > 0 ? (g + gx) / (b + bx) : 0) }'
