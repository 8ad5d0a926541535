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

# The first page of every report of a food and a set menu, as PNG beside the windows.
if command -v pdftoppm >/dev/null; then
    reports=$(mktemp -d)
    trap 'rm -rf "$reports"' EXIT
    cli() { build/release/bin/vortana --data "$reports/data" --json "$@"; }
    code() { python3 -c 'import json,sys; print(json.load(sys.stdin)["Code"])'; }
    cli init >/dev/null
    food=$(cli foodlib new "豚肉とキャベツの炒め物" --servings 2 --base 250 --memo "キャベツはざく切り。" \
        --line 06061:120 --line 11123:160 --line 01001:12.5 --line 17012:1.5 | code)
    soup=$(cli foodlib new "わかめのみそ汁" --servings 1 --base 150 --line 09044:5 --line 17045:12 --line 17021:150 | code)
    set=$(cli setlib new "昼食A" | code)
    cli setlib add "$set" "$food" "$soup" >/dev/null
    for kind in detail detail-a4 ingredients nutrients; do
        cli report food "$food" --kind "$kind" --out "$reports/food-$kind.pdf" >/dev/null
        pdftoppm -r 80 -f 1 -l 1 -singlefile -png "$reports/food-$kind.pdf" "$out/report-food-$kind"
    done
    for kind in detail detail-a4; do
        cli report setmenu "$set" --kind "$kind" --out "$reports/setmenu-$kind.pdf" >/dev/null
        pdftoppm -r 80 -f 1 -l 1 -singlefile -png "$reports/setmenu-$kind.pdf" "$out/report-setmenu-$kind"
    done
fi
