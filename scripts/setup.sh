#!/usr/bin/env bash
# Installs the Debian packages the build needs; does nothing when they are all there.
#   bash scripts/setup.sh        the build, the tests and the benchmarks
#   bash scripts/setup.sh fuzz   and clang with libFuzzer and its sanitizers (scripts/fuzz.sh)
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config clang-format
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev
  libsqlite3-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  libfontconfig-dev fontconfig fonts-vlgothic
  libicu-dev fonts-symbola libpng-dev
  fluidsynth timgm6mb-soundfont lame
  libwebkit2gtk-4.1-dev xvfb libxtst-dev
)
if [ "${1:-}" = "fuzz" ]; then
  packages+=(clang libclang-rt-14-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "setup: installing ${missing[*]}" >&2
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "setup: run as root or install sudo to install: ${missing[*]}" >&2
    exit 1
  fi
  sudo="sudo"
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
