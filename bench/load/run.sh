#!/usr/bin/env bash
# Load: a data folder of 50,000 foods of 12 lines and 5,000 set menus beside one of 5,000 foods and
# 500 set menus, in the same run (the second is the size the other benchmarks use). For each: the
# window program's start and library windows (food library, a folder, a search across every folder,
# set-menu library), the command line's library listings, one food shown, ingredient search, a
# calculation, backup and restore. Prints the medians side by side with the ratio large / small.
#
#   bench/load/run.sh BUILD_DIR [RUNS] [SCREENSHOT_DIR] [BASELINE_BUILD_DIR]
#
# With BASELINE_BUILD_DIR (a build of an earlier tree), its programs are timed on the same folders in
# the same runs, and each figure is printed beside the baseline's.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?usage: run.sh BUILD_DIR [RUNS] [SCREENSHOT_DIR] [BASELINE_BUILD_DIR]}
runs=${2:-3}
baseline=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shots=${3:-$work/shots}
export QT_QPA_PLATFORM=offscreen

builds=(now)
declare -A bins=([now]="$build/bin")
if [[ -n "$baseline" ]]; then
    builds=(base now)
    bins[base]="$baseline/bin"
fi

echo "load before: $(uptime)"
declare -A foods=([small]=5000 [large]=50000) sets=([small]=500 [large]=5000)
for size in small large; do
    "${bins[now]}/vortana" --data "$work/$size" init >/dev/null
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

# A food of the folder listed (the generator fills folder 16 first).
for i in $(seq 1 "$runs"); do
    for size in small large; do
        d="$work/$size"
        food=$("${bins[now]}/vortana" --data "$d" foodlib list --folder 16 | awk -F'\t' 'NR == 2 {print $1}')
        for b in "${builds[@]}"; do
            bin=${bins[$b]}
            # The window program: the frame's start and each library window, timed inside the program.
            "$bin/vt_screenshots" "$shots/$b-$size" --data "$d" >"$work/win" 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
            for k in start food-library search set-menu-library; do
                record "$b $size" "window $k" "$(awk -v k="$k" '$1 == "time" && $2 == k {print $3}' "$work/win")"
            done
            record "$b $size" "foodlib list --all" "$(timed "$bin/vortana" --data "$d" foodlib list --all)"
            record "$b $size" "foodlib list --folder" "$(timed "$bin/vortana" --data "$d" foodlib list --folder 16)"
            record "$b $size" "foodlib show" "$(timed "$bin/vortana" --data "$d" foodlib show "$food")"
            record "$b $size" "setlib list --all" "$(timed "$bin/vortana" --data "$d" setlib list --all)"
            record "$b $size" "foods search" "$(timed "$bin/vortana" --data "$d" foods search たまねぎ)"
            record "$b $size" "calc setmenu" "$(timed "$bin/vortana" --data "$d" calc setmenu 20 --table groups)"
            record "$b $size" "backup" "$(timed "$bin/vortana" --data "$d" backup "$work/$size.VTB")"
            record "$b $size" "restore" "$(timed "$bin/vortana" --data "$d" restore "$work/$size.VTB")"
        done
    done
done
keys=("window start" "window food-library" "window search" "window set-menu-library" "foodlib list --all"
      "foodlib list --folder" "foodlib show" "setlib list --all" "foods search" "calc setmenu" "backup" "restore")
if [[ -z "$baseline" ]]; then
    printf '%-24s %12s %12s %8s   (medians of %d runs, ms)\n' "" "5,000 foods" "50,000 foods" "ratio" "$runs"
    for k in "${keys[@]}"; do
        # shellcheck disable=SC2086
        s=$(median ${m["now small $k"]}); l=$(median ${m["now large $k"]})
        awk -v k="$k" -v s="$s" -v l="$l" 'BEGIN { printf "%-24s %12d %12d %8.1f\n", k, s, l, (s > 0 ? l / s : 0) }'
    done
else
    printf '%-24s %24s %24s %14s   (medians of %d runs, ms)\n' "" "5,000 foods" "50,000 foods" "large / small" "$runs"
    printf '%-24s %12s %11s %12s %11s %7s %6s\n' "" "baseline" "now" "baseline" "now" "base" "now"
    for k in "${keys[@]}"; do
        # shellcheck disable=SC2086
        bs=$(median ${m["base small $k"]}); bl=$(median ${m["base large $k"]})
        # shellcheck disable=SC2086
        ns=$(median ${m["now small $k"]}); nl=$(median ${m["now large $k"]})
        awk -v k="$k" -v bs="$bs" -v bl="$bl" -v ns="$ns" -v nl="$nl" 'BEGIN {
            printf "%-24s %12d %11d %12d %11d %7.1f %6.1f\n", k, bs, ns, bl, nl,
                   (bs > 0 ? bl / bs : 0), (ns > 0 ? nl / ns : 0) }'
    done
fi
echo "load after: $(uptime)"
