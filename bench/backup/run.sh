#!/usr/bin/env bash
# Backup and restore of a data folder holding 5,000 foods and 500 set menus, against md5sum plus cat of
# the same files in the same run; compaction against sqlite3's VACUUM INTO. Prints medians and ratios.
#
#   bench/backup/run.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR [RUNS]}
runs=${2:-5}
bin="$build/bin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/data"
"$bin/vortana" --data "$data" init >/dev/null

sqlite3 "$data/VTR.mdb" <<'SQL'
BEGIN;
WITH RECURSIVE f(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM f WHERE n < 5000)
INSERT INTO Ry_Lib (Code, Parent, Type, Mk_Date, Name, Ninzu, Rymemo, kijun)
SELECT 100 + n, 0, 8, '2026-01-01 00:00:00', '食品' || n, 1 + (n % 4), 'メモ', 100 FROM f;
WITH RECURSIVE f(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM f WHERE n < 5000),
               l(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM l WHERE k < 11)
INSERT INTO Ry_Lib_s (Ry, Z_code, PecNo, sort_no, Syoumi, Junbi, Tanni)
SELECT 100 + n, '01001', 1 + ((n * 7 + k * 131) % 2400), k, 10 + k, 10 + k, 1 FROM f, l;
COMMIT;
SQL
sqlite3 "$data/VTK.mdb" <<'SQL'
BEGIN;
WITH RECURSIVE f(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM f WHERE n < 500)
INSERT INTO Ko_Lib (Code, Parent, Type, Mk_Date, Name) SELECT 100 + n, 0, 7, '2026-01-01 00:00:00', 'セット' || n FROM f;
WITH RECURSIVE f(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM f WHERE n < 500),
               r(m) AS (SELECT 1 UNION ALL SELECT m + 1 FROM r WHERE m < 8)
INSERT INTO Ko_Lib_Ry (Ko, Code, Name, Ninzu, kijun, sort_no) SELECT 100 + n, m, '食品' || m, 1, 100, m FROM f, r;
WITH RECURSIVE f(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM f WHERE n < 500),
               r(m) AS (SELECT 1 UNION ALL SELECT m + 1 FROM r WHERE m < 8),
               l(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM l WHERE k < 11)
INSERT INTO Ko_Lib_Ry_s (Ko, Ry, Z_code, PecNo, sort_no, Syoumi, Junbi, Tanni)
SELECT 100 + n, m, '01001', 1 + ((n + m * 13 + k * 131) % 2400), k, 10, 10, 1 FROM f, r, l;
COMMIT;
SQL
files=("$data/VTC.mdb" "$data/VTR.mdb" "$data/VTK.mdb" "$data/ZMSTF.mdb")
du -ch "${files[@]}" | tail -1 | sed 's/^/data databases: /'

ms() { date +%s%N; }
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
report() { awk -v n="$1" -v o="$2" -v b="$3" -v base="$4" -v t="$5" 'BEGIN {
    printf "%s\n  vortana   %8.1f ms\n  %-9s %8.1f ms\n  ratio     %8.2f (target <= %s)\n", n, o / 1e6, base, b / 1e6, o / b, t }'; }

bk=(); bkb=(); bks=(); rs=(); rsb=(); rsi=(); cp=(); cpb=()
for i in $(seq 0 "$runs"); do
    t0=$(ms); "$bin/vortana" --data "$data" backup "$work/b.VTB" >/dev/null; t1=$(ms)
    md5sum "${files[@]}" >/dev/null; cat "${files[@]}" > "$work/plain.bin"; t2=$(ms)
    # The program writes its backup durably (synced before it replaces the earlier file): the same with sync.
    md5sum "${files[@]}" >/dev/null; cat "${files[@]}" > "$work/plain2.bin"; sync "$work/plain2.bin"; t2s=$(ms)
    tr0=$(ms)
    "$bin/vortana" --data "$data" restore "$work/b.VTB" >/dev/null; t3=$(ms)
    md5sum "$work/b.VTB" >/dev/null; for f in "${files[@]}"; do cat "$f" > "$f.copy"; done; rm -f "$data"/*.copy; t4=$(ms)
    # The program also runs SQLite's full integrity check on every restored database: the same with the check.
    md5sum "$work/b.VTB" >/dev/null; for f in "${files[@]}"; do cat "$f" > "$f.copy"; sqlite3 "$f.copy" "PRAGMA integrity_check" >/dev/null; done
    rm -f "$data"/*.copy; t4i=$(ms)
    t4b=$(ms); "$bin/vortana" --data "$data" compact >/dev/null; t5=$(ms)
    for f in "${files[@]}"; do rm -f "$f.v"; sqlite3 "$f" "VACUUM INTO '$f.v'"; rm -f "$f.v"; done; t6=$(ms)
    if [ "$i" -gt 0 ]; then
        bk+=($((t1 - t0))); bkb+=($((t2 - t1))); bks+=($((t2s - t2))); rs+=($((t3 - tr0))); rsb+=($((t4 - t3)))
        rsi+=($((t4i - t4))); cp+=($((t5 - t4b))); cpb+=($((t6 - t5)))
    fi
done
report "backup (median of $runs)" "$(median "${bk[@]}")" "$(median "${bkb[@]}")" "md5+cat" 1.5
report "  the same against md5+cat+sync" "$(median "${bk[@]}")" "$(median "${bks[@]}")" "+sync" 1.5
report "restore (median of $runs)" "$(median "${rs[@]}")" "$(median "${rsb[@]}")" "md5+cat" 1.5
report "  the same against md5+cat+integrity_check" "$(median "${rs[@]}")" "$(median "${rsi[@]}")" "+check" 1.5
report "compaction (median of $runs)" "$(median "${cp[@]}")" "$(median "${cpb[@]}")" "sqlite3" 1.2
