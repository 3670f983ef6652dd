#!/usr/bin/env bash
# The CPU the game's window takes on three screens a player leaves it on, each against the bare
# window (bench/idle/) drawing the same kind of change the way the game draws (software on the
# window's own framebuffer, only the changed rectangle sent): the shop floor (a box crossing the
# screen), a talk from the moment its first page starts typing (a page of as many characters typed
# at the game's pace, then resting) and a story page that has finished typing (nothing drawn). Both
# run under a virtual X server (Xvfb), each measured over 10 s (the floor and the story page in turns
# with their bare windows, below) from /proc/PID/task/*/schedstat (the scheduler's nanoseconds of
# every thread) with the X server's share over the same seconds added.
# Prints the figures and the ratio of the sums beside its bound (at most 2x); the floor twice, against
# one box and against as many boxes as it has customers walking. First, the time from exec to a window that shows, the game's
# against the bare window's, and to the first picture on the screen: the game's title against the bare
# window's first line (bench/idle/FirstPicture.cpp watches the screen file). Needs Xvfb, xdotool (the game is played with clicks and drags) and
# python3 (bench/idle/look.py reads the screen the server keeps in a file, to know where the game is).
#   bash scripts/idle_cpu.sh          the floor with no adverts (--offline)
#   bash scripts/idle_cpu.sh banner   the floor with live adverts: still pages from a loopback host
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build-release}"
BUILD_DIR="$build" bash scripts/build.sh -DCMAKE_BUILD_TYPE=Release
# Only this measure needs a virtual X server, so its packages are installed here, not by setup.sh.
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null || ! command -v python3 >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends xvfb xdotool python3 >&2
fi

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display of its own, with a screen the window fits on as it would on a laptop, kept in a file
# (-fbdir) that look.py reads. The server picks a free display and names it (-displayfd), so another
# server on the machine is never taken for this one.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -fbdir "$work" 3>"$work/display" >/dev/null 2>&1 &
xserver=$!
pids+=("$xserver")
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# The CPU time of each thread of a process, in nanoseconds (the scheduler's own count, finer than
# the clock ticks of /proc/PID/stat): "TID NS" lines.
threads_ns() {
  local task
  for task in /proc/"$1"/task/*; do
    [ -r "$task/schedstat" ] && echo "${task##*/} $(cut -d' ' -f1 "$task/schedstat" 2>/dev/null)"
  done
}
# Percent of one core a process and the X server used over the next 10 seconds (or as many as
# given): "PROCESS X", each the threads alive at the end, counted from the start or from their own
# start.
cpu() {
  local pid=$1 seconds=${2:-10}
  threads_ns "$pid" >"$work/a.$pid"
  threads_ns "$xserver" >"$work/xa"
  sleep "$seconds"
  threads_ns "$pid" >"$work/b.$pid"
  threads_ns "$xserver" >"$work/xb"
  used() { awk 'NR == FNR {a[$1] = $2; next} $2 != "" {t += $2 - ($1 in a ? a[$1] : 0)} END {print t + 0}' "$1" "$2"; }
  awk -v g="$(used "$work/a.$pid" "$work/b.$pid")" -v x="$(used "$work/xa" "$work/xb")" -v s="$seconds" \
    'BEGIN {printf "%.2f %.2f\n", g / 1e7 / s, x / 1e7 / s}'
}

# Two saves, each played headless: the first launch (on the floor, no boy met yet), and the road of
# tests/scripts/boy1_talks.txt until both boys have had their first meeting (a boy who walks in
# comes for a talk, and the album holds his first story).
"$build/kitchencar" --headless --script tests/scripts/relaunch/1-first-launch.txt --save "$work/floor.sqlite" >/dev/null
{ sed '/^# Visit 1:/,$d' tests/scripts/boy1_talks.txt; echo "wait 1000"; echo "deactivate"; } >"$work/met.txt"
"$build/kitchencar" --headless --script "$work/met.txt" --save "$work/met.sqlite" >/dev/null

# Milliseconds from the start of a program to its window showing (the game shows its window once its
# first frame is drawn), polled every few milliseconds; the median of five starts.
shows_ms() {
  local runs=() i pid start
  for i in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 &
    pid=$!
    until xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do
      sleep 0.005
      kill -0 "$pid" 2>/dev/null && [ $(($(date +%s%N) - start)) -lt 20000000000 ] && continue
      echo "idle_cpu: $1 showed no window" >&2
      exit 1
    done
    runs+=($((($(date +%s%N) - start) / 1000000)))
    kill "$pid"
    wait "$pid" 2>/dev/null || true
  done
  printf '%s\n' "${runs[@]}" | sort -n | sed -n 3p
}
# Milliseconds from the start of a program to the first frame on the screen that holds a picture or
# text (at least 8 colours: the game's first frames are its root's plain fill), read from the screen
# file by kc_first_picture; the median of five starts.
picture_ms() {
  local runs=() i
  for i in 1 2 3 4 5; do
    runs+=("$("$build/kc_first_picture" "$work/Xvfb_screen0" 8 "$@")") || exit 1
    sleep 0.2
  done
  printf '%s\n' "${runs[@]}" | sort -n | sed -n 3p
}
cp "$work/floor.sqlite" "$work/start.sqlite"
game_start=$(shows_ms "$build/kitchencar" --save "$work/start.sqlite" --offline)
bare_start=$(shows_ms "$build/kc_bare_window" 0 still)
game_title=$(picture_ms "$build/kitchencar" --save "$work/start.sqlite" --offline)
bare_line=$(picture_ms "$build/kc_bare_window" 0 still)
# The title is the root timeline's frame 5: the window's first three frames are the root's frames
# before it (its plain fill), a thirtieth of a second each, 100 ms that the target leaves to the game.
awk -v g="$game_start" -v b="$bare_start" -v t="$game_title" -v l="$bare_line" 'BEGIN {
  printf "window start: the game shows its window at %d ms, the bare window at %d ms\n", g, b
  printf "window start: the game shows its title at %.0f ms, the bare window its first line at %.0f ms: (title - 100 ms of frames) / line = %.2f (target: at most 2)\n", t, l, (l > 0 ? (t - 100) / l : 0) }'

adverts=(--offline)
if [ "${1:-}" = "banner" ]; then
  "$build/kc_still_pages" >"$work/host" &
  pids+=($!)
  for _ in $(seq 50); do [ -s "$work/host" ] && break; sleep 0.1; done
  adverts=(--ad-host "$(head -1 "$work/host")")
fi

# The game's window, its place on the screen, and input at points of the 640 x 960 stage, which the
# window shows "show all".
game=""
window=""
open_game() {
  cp "$work/$1.sqlite" "$work/play.sqlite"
  "$build/kitchencar" --save "$work/play.sqlite" "${adverts[@]}" >/dev/null 2>"$work/game.err" &
  game=$!
  pids+=("$game")
  window=$(xdotool search --sync --onlyvisible --pid "$game" | head -1)
  eval "$(xdotool getwindowgeometry --shell "$window")"
  sleep 2
}
at() {
  awk -v w="$WIDTH" -v h="$HEIGHT" -v x="$1" -v y="$2" 'BEGIN {s = w / 640 < h / 960 ? w / 640 : h / 960;
    printf "%d %d\n", (w - 640 * s) / 2 + x * s, (h - 960 * s) / 2 + y * s}'
}
click() {
  local px py
  read -r px py < <(at "$1" "$2")
  xdotool mousemove --window "$window" "$px" "$py" click 1
}
# A drag from x1 to x2 along the row y over half a second, as a finger sweeps the crowd.
swipe() {
  local i px py
  read -r px py < <(at "$1" "$3")
  xdotool mousemove --window "$window" "$px" "$py" mousedown 1
  for i in $(seq 15); do
    read -r px py < <(at $(($1 + ($2 - $1) * i / 15)) "$3")
    xdotool mousemove --window "$window" "$px" "$py"
    sleep 0.03
  done
  xdotool mouseup 1
}
# A checksum of what a rectangle of the stage shows now.
look() {
  python3 bench/idle/look.py "$work/Xvfb_screen0" "$X" "$Y" "$WIDTH" "$HEIGHT" "$@"
}
# Fails the measure unless a rectangle of the stage changes (true) or stays (false) over a second.
expect_moving() {
  local what=$1 moving=$2 a b
  shift 2
  a=$(look "$@")
  sleep 1
  b=$(look "$@")
  if { [ "$moving" = true ] && [ "$a" = "$b" ]; } || { [ "$moving" = false ] && [ "$a" != "$b" ]; }; then
    echo "idle_cpu: $what is not what the window shows" >&2
    exit 1
  fi
}
# The title's start, then the floor's advert panel closed as a player closes it.
to_floor() {
  click 320 720
  sleep 3
  click 320 775
  sleep 1
}

# Each case: the game's window and its bare counterpart, one after the other, then the figures.
report() {
  awk -v what="$1" -v bare="$2" -v g="$3" -v gx="$4" -v b="$5" -v bx="$6" 'BEGIN {
    printf "%s: game window %s%% of a core, the X server %s%%\n", what, g, gx
    printf "  bare window (%s): %s%% of a core, the X server %s%%\n", bare, b, bx
    printf "  ratio %.2f with the X server (target: at most 2)\n", (b + bx > 0 ? (g + gx) / (b + bx) : 0) }'
}
# Starts the bare window in a mode (and units) and sets bare to its process and bare_window to its
# window; the measure stops with a line saying so when it ends or shows no window.
start_bare() {
  "$build/kc_bare_window" 0 "$@" >/dev/null 2>"$work/bare.log" &
  bare=$!
  pids+=("$bare")
  # Polled, not --sync: a window going away meanwhile (the game's, just ended) fails a search.
  bare_window=""
  for _ in $(seq 100); do
    bare_window=$(xdotool search --onlyvisible --pid "$bare" 2>/dev/null | head -1 || true)
    [ -n "$bare_window" ] && break
    sleep 0.1
  done
  sleep 0.5
  if ! kill -0 "$bare" 2>/dev/null || [ -z "$bare_window" ]; then
    echo "idle_cpu: the bare window ($*) ended or showed no window:" >&2
    cat "$work/bare.log" >&2
    exit 1
  fi
}
bare_cpu() {
  start_bare "$@"
  cpu "$bare"
  kill "$bare"
}

# The game's window and bare windows measured in turns, 4 s each, four rounds, each stopped (SIGSTOP)
# while another is measured and its window raised while it is: what the rest of the machine does moves
# a program's CPU here by half and more from one minute to the next, and in turns it weighs on all of
# them alike. Each bare window is started in MODE (and UNITS). Fills $work/turns with "WHO PROCESS X"
# lines, WHO 0 the game and 1, 2... the bare windows in order.
#   in_turns MODE [UNITS] [, MODE [UNITS]]...
in_turns() {
  local taking=("$game" "$window") mode=() i round
  kill -STOP "$game"
  while [ $# -gt 0 ]; do
    mode=()
    while [ $# -gt 0 ] && [ "$1" != , ]; do mode+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    start_bare "${mode[@]}"
    kill -STOP "$bare"
    taking+=("$bare" "$bare_window")
  done
  : >"$work/turns"
  for round in 1 2 3 4; do
    for ((i = 0; i < ${#taking[@]}; i += 2)); do
      kill -CONT "${taking[i]}"
      xdotool windowraise "${taking[i + 1]}"
      sleep 0.5
      echo "$((i / 2)) $(cpu "${taking[i]}" 4)" >>"$work/turns"
      kill -STOP "${taking[i]}"
    done
  done
  for ((i = 0; i < ${#taking[@]}; i += 2)); do
    kill -CONT "${taking[i]}"
    kill "${taking[i]}"
  done
}
# The mean of one side's turns: "PROCESS X".
turns() { awk -v i="$1" '$1 == i {g += $2; x += $3; n++} END {printf "%.2f %.2f\n", g / n, x / n}' "$work/turns"; }
# Each round's ratio of the game's turn to bare window N's, to show how far one round strays.
rounds() {
  awk -v n="$1" '$1 == 0 {r++} {s[$1, r] = $2 + $3} END {for (i = 1; i <= r; i++) printf " %.2f", s[0, i] / s[n, i]}' \
    "$work/turns"
}

# The floor, after 20 s of customers coming in, against a box crossing the bare window and against as
# many boxes as it has customers walking at once (9 to 11 by then).
open_game floor
to_floor
sleep 20
expect_moving "the floor's walking crowd" true 0 420 640 340
in_turns moving , crowd 10
read -r game_cpu game_x < <(turns 0)
read -r bare_cpu bare_x < <(turns 1)
read -r crowd_cpu crowd_x < <(turns 2)
report "the floor" "a box crossing it" "$game_cpu" "$game_x" "$bare_cpu" "$bare_x"
report "the floor" "10 boxes walking as its customers walk" "$game_cpu" "$game_x" "$crowd_cpu" "$crowd_x"
echo "  the rounds, against the box:$(rounds 1); against the 10 boxes:$(rounds 2)"

# A talk: the crowd swept until the boy who walks in is caught and his visit screen stands still,
# then its talk button, and the measure from the moment its first page starts typing. Meanwhile the
# text box is watched for when it stops changing: the bare page types as long.
open_game met
to_floor
for round in $(seq 40); do
  swipe 20 620 545
  swipe 620 20 655
  swipe 20 620 765
  sleep 1.5
  a=$(look 0 420 640 340)
  sleep 0.3
  [ "$a" = "$(look 0 420 640 340)" ] && break
  [ "$round" = 40 ] && { echo "idle_cpu: no boy came for a visit" >&2; exit 1; }
done
click 180 790
began=$(date +%s%N)
sleep 0.1
cpu "$game" >"$work/talk.cpu" &
measure=$!
typed_ms=0
last=$(look 20 730 600 210)
still=0
for _ in $(seq 100); do
  sleep 0.05
  now=$(look 20 730 600 210)
  if [ "$now" = "$last" ]; then
    still=$((still + 1))
    [ "$still" -ge 10 ] && break
  else
    still=0
    typed_ms=$((($(date +%s%N) - began) / 1000000))
    last=$now
  fi
done
wait "$measure"
read -r game_cpu game_x <"$work/talk.cpu"
kill "$game"
[ "$typed_ms" -ge 300 ] || { echo "idle_cpu: the talk's page did not type" >&2; exit 1; }
units=$((typed_ms / 50))
read -r bare_cpu bare_x < <(bare_cpu typing "$units")
report "a talk, its first page typing (${typed_ms} ms) then resting" "$units characters typing, then resting" \
  "$game_cpu" "$game_x" "$bare_cpu" "$bare_x"

# A story page at rest: the album, the first boy's page, his stories, the first of them, its first
# page typed out.
open_game met
to_floor
click 320 825
sleep 1.5
click 180 290
sleep 1
click 320 560
sleep 1
click 320 240
sleep 6
expect_moving "a story page at rest" false 0 0 640 960
in_turns still
read -r game_cpu game_x < <(turns 0)
read -r bare_cpu bare_x < <(turns 1)
report "a story page at rest" "nothing drawn" "$game_cpu" "$game_x" "$bare_cpu" "$bare_x"
echo "  the rounds:$(rounds 1)"

# Memory: the floor after both first meetings, 15 s on, its resident size against the bare window's at
# rest, less the textures of the pictures its last frame drew (which the game prints on SIGUSR1).
resident_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
open_game met
to_floor
sleep 15
game_kb=$(resident_kb "$game")
kill -USR1 "$game"
for _ in $(seq 20); do grep -q "pictures shown" "$work/game.err" && break; sleep 0.1; done
shown_kb=$(sed -n 's/.*pictures shown [0-9]* (\([0-9]*\) KB).*/\1/p' "$work/game.err" | tail -1)
kept=$(sed -n 's/.*pictures shown [0-9]* ([0-9]* KB), kept \(.*\)/\1/p' "$work/game.err" | tail -1)
kill "$game"
[ -n "$shown_kb" ] || { echo "idle_cpu: the game printed no picture report" >&2; exit 1; }
start_bare still
sleep 2.5
bare_kb=$(resident_kb "$bare")
kill "$bare"
awk -v g="$game_kb" -v s="$shown_kb" -v b="$bare_kb" -v k="$kept" 'BEGIN {
  printf "memory: the floor after both first meetings %d KB resident, %d KB of it the pictures it shows (others kept: %s)\n", g, s, k
  printf "  bare window at rest: %d KB\n", b
  printf "  ratio %.2f without the pictures shown (target: at most 2.5)\n", (b > 0 ? (g - s) / b : 0) }'
