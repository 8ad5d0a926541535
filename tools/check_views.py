#!/usr/bin/env python3
"""Checks that every generated view file under data/views is what its script makes of it now."""
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
GENERATED = {
    "gen_dish_views.py": "20_dishes.sql",
    "gen_calc_views.py": "40_calculation.sql",
    "gen_report_views.py": "45_reports.sql",
    "gen_menu_views.py": "50_menus.sql",
}

failed = False
for script, target in GENERATED.items():
    made = subprocess.run([sys.executable, str(ROOT / "tools" / script)], capture_output=True, check=True).stdout
    if made != (ROOT / "data" / "views" / target).read_bytes():
        print("%s differs from what tools/%s makes" % (target, script))
        failed = True
print("generated views: %s" % ("stale" if failed else "up to date"))
sys.exit(1 if failed else 0)
