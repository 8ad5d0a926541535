#!/usr/bin/env python3
"""Fills a data folder made by `vortana init` with a large library for load tests and benchmarks:
FOODS foods of LINES lines each on real ingredients (grams), in folders of 100, and SETMENUS set menus
of 8 of those foods each (their lines copied, as the program copies a food into a set menu).
Everything is written in one transaction per database, straight into the tables.

    tools/genload.py DATA_DIR [--foods 50000] [--lines 12] [--setmenus 5000]
"""

import argparse
import os
import sqlite3
import sys


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("data")
    ap.add_argument("--foods", type=int, default=50000)
    ap.add_argument("--lines", type=int, default=12)
    ap.add_argument("--setmenus", type=int, default=5000)
    a = ap.parse_args()

    zmst = sqlite3.connect(os.path.join(a.data, "ZMSTF.mdb"))
    ingredients = zmst.execute("SELECT z.PecNo, z.Code, z.Ref FROM Zmst z JOIN tan_m t ON t.PecNo = z.PecNo "
                               "WHERE t.tan_cd = 1 ORDER BY z.PecNo").fetchall()
    zmst.close()
    if len(ingredients) < 100:
        sys.exit("genload: the data folder has too few ingredients (%d)" % len(ingredients))

    def line(i, k):
        pec, code, ref = ingredients[(i * 7 + k * 131) % len(ingredients)]
        net = 5.0 + (i + k * 3) % 120
        prepare = net * 100.0 / (100.0 - ref) if ref and ref < 100 else net
        return code, pec, k, net, prepare

    folders = (a.foods + 99) // 100
    first = 15  # the first document code
    food_code = lambda i: first + folders + i

    vtr = sqlite3.connect(os.path.join(a.data, "VTR.mdb"))
    with vtr:
        if vtr.execute("SELECT count(*) FROM Ry_Lib").fetchone()[0]:
            sys.exit("genload: the food library is not empty")
        vtr.executemany("INSERT INTO Ry_Lib (Code, Parent, Type, Mk_Date, Name, Ninzu, Rymemo, kijun) "
                        "VALUES (?, 0, 1, '2026-01-01 00:00:00', ?, 1, '', 0)",
                        ((first + f, "フォルダ%d" % (f + 1)) for f in range(folders)))
        vtr.executemany("INSERT INTO Ry_Lib (Code, Parent, Type, Mk_Date, Name, Ninzu, Rymemo, kijun) "
                        "VALUES (?, ?, 8, '2026-01-01 00:00:00', ?, ?, '', 100)",
                        ((food_code(i), first + i // 100, "食品%05d" % (i + 1), 1 + i % 4) for i in range(a.foods)))
        vtr.executemany("INSERT INTO Ry_Lib_s (Ry, Z_code, PecNo, sort_no, Syoumi, Junbi, Tanni) "
                        "VALUES (?, ?, ?, ?, ?, ?, 1)",
                        ((food_code(i),) + line(i, k) for i in range(a.foods) for k in range(a.lines)))
    vtr.close()

    per_menu = 8
    vtk = sqlite3.connect(os.path.join(a.data, "VTK.mdb"))
    with vtk:
        if vtk.execute("SELECT count(*) FROM Ko_Lib").fetchone()[0]:
            sys.exit("genload: the set-menu library is not empty")
        vtk.executemany("INSERT INTO Ko_Lib (Code, Parent, Type, Mk_Date, Name) "
                        "VALUES (?, 0, 7, '2026-01-01 00:00:00', ?)",
                        ((first + m, "セット%04d" % (m + 1)) for m in range(a.setmenus)))
        pick = lambda m, j: (m * per_menu + j) % a.foods
        vtk.executemany("INSERT INTO Ko_Lib_Ry (Ko, sort_no, Code, Meal, Name, Ninzu, Mk_Date, Rymemo, kijun) "
                        "VALUES (?, ?, ?, 0, ?, ?, '2026-01-01 00:00:00', '', 100)",
                        ((first + m, j + 1, first + j, "食品%05d" % (pick(m, j) + 1), 1 + pick(m, j) % 4)
                         for m in range(a.setmenus) for j in range(per_menu)))
        vtk.executemany("INSERT INTO Ko_Lib_Ry_s (Ko, Meal, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni) "
                        "VALUES (?, 0, ?, ?, ?, ?, ?, ?, 1)",
                        ((first + m, first + j, k) + line(pick(m, j), k)[0:2] + line(pick(m, j), k)[3:5]
                         for m in range(a.setmenus) for j in range(per_menu) for k in range(a.lines)))
    vtk.close()
    print("%d foods x %d lines in %d folders, %d set menus of %d foods" % (a.foods, a.lines, folders, a.setmenus,
                                                                          per_menu))


if __name__ == "__main__":
    main()
