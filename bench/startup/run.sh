#!/usr/bin/env bash
# Start of the window program, from process start to ready (headless), on a data folder with 5,000
# foods of 12 lines in the library, against bare sqlite3 doing the same file copies, attaches and reads
# in the same run. Prints the median of each and the ratio.
#
#   bench/startup/run.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR [RUNS]}
runs=${2:-7}
bin="$build/bin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/data"
"$bin/vortana" --data "$data" init >/dev/null

# 5,000 foods in 50 folders, 12 lines each, on real ingredients.
sqlite3 "$data/VTR.mdb" <<'SQL'
BEGIN;
WITH RECURSIVE f(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM f WHERE n < 50)
INSERT INTO Ry_Lib (Code, Parent, Type, Mk_Date, Name, Ninzu, Rymemo, kijun)
SELECT 14 + n, 0, 1, '2026-01-01 00:00:00', 'フォルダ' || n, 1, '', 0 FROM f;
WITH RECURSIVE f(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM f WHERE n < 5000)
INSERT INTO Ry_Lib (Code, Parent, Type, Mk_Date, Name, Ninzu, Rymemo, kijun)
SELECT 100 + n, 15 + (n % 50), 8, '2026-01-01 00:00:00', '食品' || n, 1 + (n % 4), '', 100 FROM f;
WITH RECURSIVE f(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM f WHERE n < 5000),
               l(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM l WHERE k < 11)
INSERT INTO Ry_Lib_s (Ry, Z_code, PecNo, sort_no, Syoumi, Junbi, Tanni)
SELECT 100 + n, printf('%05d', 1001 + ((n * 7 + k * 131) % 2400)), 1 + ((n * 7 + k * 131) % 2400), k, 10 + k, 10 + k, 1
FROM f, l;
COMMIT;
SQL
sqlite3 "$data/VTR.mdb" "UPDATE Ry_Lib_s SET Z_code = (SELECT Code FROM Zmst WHERE PecNo = Ry_Lib_s.PecNo)" \
    -cmd "ATTACH '$data/ZMSTF.mdb' AS z" 2>/dev/null || true

cat > "$work/bare.sh" <<BARE
#!/usr/bin/env bash
set -e
cp "$data/Vortan2.mdb" "$work/Vortan.mdb"
cp "$data/VTWorks2.mdb" "$work/VTWorks.mdb"
sqlite3 "$work/Vortan.mdb" >/dev/null <<'SQL'
ATTACH '$data/VTC.mdb' AS VTC;
ATTACH '$data/VTR.mdb' AS VTR;
ATTACH '$data/VTK.mdb' AS VTK;
ATTACH '$data/ZMSTF.mdb' AS ZMSTF;
ATTACH '$work/VTWorks.mdb' AS VTWorks;
SELECT count(*) FROM VTC.Dummy; SELECT count(*) FROM VTR.Dummy; SELECT count(*) FROM VTK.Dummy; SELECT count(*) FROM ZMSTF.Dummy;
SELECT * FROM ColName ORDER BY "No";
SELECT * FROM bun_m ORDER BY jun; SELECT * FROM tounyou_m ORDER BY jun; SELECT * FROM zin_m ORDER BY jun;
SELECT SyoumiBase FROM CalcBaseSeting;
SQL_VIEWS
SELECT * FROM Ry_LibTree ORDER BY Code;
SELECT * FROM Ko_LibTree ORDER BY Code;
SQL
BARE
# The program's saved views, created as the program creates them on its connection.
views=$(cat "$(dirname "$0")"/../../data/views/*.sql)
python3 - "$work/bare.sh" "$views" <<'PY'
import sys
path, views = sys.argv[1], sys.argv[2]
text = open(path).read().replace("SQL_VIEWS", views)
open(path, "w").write(text)
PY
chmod +x "$work/bare.sh"

ms() { date +%s%N; }
ours=(); bare=()
for i in $(seq 0 "$runs"); do
    t0=$(ms); QT_QPA_PLATFORM=offscreen VORTANA_DATA_DIR="$data" VORTANA_EXIT_AFTER_START=1 "$bin/VTKyo" >/dev/null 2>&1; t1=$(ms)
    "$work/bare.sh"; t2=$(ms)
    if [ "$i" -gt 0 ]; then ours+=($(( (t1 - t0) / 1000 ))); bare+=($(( (t2 - t1) / 1000 ))); fi
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
mo=$(median "${ours[@]}"); mb=$(median "${bare[@]}")
echo "start to ready, 5,000 foods x 12 lines, median of $runs runs"
awk -v o="$mo" -v b="$mb" 'BEGIN {
    printf "  VTKyo        %8.1f ms\n  bare sqlite3 %8.1f ms\n  ratio        %8.2f (target <= 2)\n", o / 1000, b / 1000, o / b }'
