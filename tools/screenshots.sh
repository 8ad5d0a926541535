#!/usr/bin/env bash
# Saves a PNG of every window of the program, offscreen, on a fresh data folder with a few foods and set
# menus.   tools/screenshots.sh [OUT_DIR]   (default: screenshots/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/screenshots}
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release --target vt_screenshots vortana VTKyo -j"$(nproc)" >/dev/null
build/release/bin/vt_screenshots "$out"
