#!/usr/bin/env bash
# Load: a data folder of 50,000 foods of 12 lines and 5,000 set menus beside one of 5,000 foods and
# 500 set menus, in the same run (the second is the size the other benchmarks use). For each: the
# window program's start and library windows (food library, a folder, a search across every folder,
# set-menu library), the command line's library listings and ingredient search, a calculation,
# backup and restore. Prints the medians side by side with the ratio large / small.
#
#   bench/load/run.sh BUILD_DIR [RUNS] [SCREENSHOT_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?usage: run.sh BUILD_DIR [RUNS] [SCREENSHOT_DIR]}
runs=${2:-3}
bin="$build/bin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shots=${3:-$work/shots}
export QT_QPA_PLATFORM=offscreen

declare -A foods=([small]=5000 [large]=50000) sets=([small]=500 [large]=5000)
for size in small large; do
    "$bin/vortana" --data "$work/$size" init >/dev/null
    t0=$(date +%s%N)
    python3 "$root/tools/genload.py" "$work/$size" --foods "${foods[$size]}" --setmenus "${sets[$size]}" >/dev/null
    echo "$size: ${foods[$size]} foods x 12 lines, ${sets[$size]} set menus, generated in $(( ($(date +%s%N) - t0) / 1000000 )) ms," \
         "$(du -ch "$work/$size"/*.mdb | tail -1 | cut -f1)"
done

ms() { date +%s%N; }
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
declare -A m
# One measurement of a command: milliseconds, or the failure.
timed() {
    local t0 t1
    t0=$(ms)
    if ! "$@" >"$work/out" 2>"$work/err"; then
        echo "FAILED: $* : $(head -c 300 "$work/err")" >&2
        return 1
    fi
    t1=$(ms)
    echo $(( (t1 - t0) / 1000000 ))
}
record() { m["$1 $2"]="${m["$1 $2"]:-} $3"; }

for i in $(seq 1 "$runs"); do
    for size in small large; do
        d="$work/$size"
        # The window program: the frame's start and each library window, timed inside the program.
        "$bin/vt_screenshots" "$shots/$size" --data "$d" >"$work/win" 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
        for k in start food-library search set-menu-library; do
            record "$size" "window $k" "$(awk -v k="$k" '$1 == "time" && $2 == k {print $3}' "$work/win")"
        done
        record "$size" "foodlib list --all" "$(timed "$bin/vortana" --data "$d" foodlib list --all)"
        record "$size" "foodlib list --folder" "$(timed "$bin/vortana" --data "$d" foodlib list --folder 16)"
        record "$size" "setlib list --all" "$(timed "$bin/vortana" --data "$d" setlib list --all)"
        record "$size" "foods search" "$(timed "$bin/vortana" --data "$d" foods search たまねぎ)"
        record "$size" "calc setmenu" "$(timed "$bin/vortana" --data "$d" calc setmenu 20 --table groups)"
        record "$size" "backup" "$(timed "$bin/vortana" --data "$d" backup "$work/$size.VTB")"
        record "$size" "restore" "$(timed "$bin/vortana" --data "$d" restore "$work/$size.VTB")"
    done
done
printf '%-24s %12s %12s %8s   (medians of %d runs, ms)\n' "" "5,000 foods" "50,000 foods" "ratio" "$runs"
for k in "window start" "window food-library" "window search" "window set-menu-library" "foodlib list --all" \
         "foodlib list --folder" "setlib list --all" "foods search" "calc setmenu" "backup" "restore"; do
    # shellcheck disable=SC2086
    s=$(median ${m["small $k"]}); l=$(median ${m["large $k"]})
    awk -v k="$k" -v s="$s" -v l="$l" 'BEGIN { printf "%-24s %12d %12d %8.1f\n", k, s, l, (s > 0 ? l / s : 0) }'
done
