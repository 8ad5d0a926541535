#!/usr/bin/env python3
"""Kill sweep: SIGKILL the programs at random moments of every writing operation, and at the kill
points they have for tests (VORTANA_TEST_KILL_AT), and check the data folder each time.

The operations (save, import, paste, delete, backup, restore, compaction, update) run in the command
line, in the window program (VTKyo, headless: an export file given at start imported into its
library, and the start with the compaction at exit) and in VTFix (the update of the standard tables
an installation delivered). For each the script runs it once to the end on a copy of a prepared data
folder to learn the state after it, then on fresh copies once at each of its kill points and then
again and again killing it after a random delay. After each kill:

  * the next start of the program opens the folder by itself (`vortana foodlib list --all`, and for
    the window program its own next start, which must come up and leave without a question);
  * every database passes PRAGMA integrity_check;
  * each document (a food with its lines, a set menu with its foods and their lines; save times
    left out) is wholly as before or wholly as after, read from the tables, and when the whole
    library is one or the other, also through `foodlib show` / `setlib show` (a delete of a folder
    goes document by document, so a kill inside it may leave some documents gone and some not:
    counted as "mixed");
  * no food line, and no line of a food in a set menu, points at a missing ingredient or food;
  * a backup file under its own name is complete (every packed file matches its digest).

Prints runs, kills, failures per operation and in total; exits 1 when anything failed.

    tools/killsweep.py [--vortana PATH] [--kills N] [--ops a,b] [--points p,q | --no-points] [--seed S]
                       [--no-show] [--keep DIR]

VTKyo and VTFix are taken from the folder of --vortana.
"""

import argparse
import csv
import hashlib
import json
import os
import random
import shutil
import signal
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA_FILES = ["VTC.mdb", "VTR.mdb", "VTK.mdb", "ZMSTF.mdb"]


class Op:
    """An operation: the program that runs it ("cli", "kyo" or "fix"), its arguments, its kill points,
    and whether it ends by itself (the window program waits for the user once a file is imported)."""

    def __init__(self, args, program="cli", points=(), ends=True, base="base"):
        self.args = args
        self.program = program
        self.points = list(points)
        self.ends = ends
        self.base = base


class Sweep:
    def __init__(self, vortana, work, env):
        self.vortana = vortana
        self.bin = os.path.dirname(os.path.abspath(vortana))
        self.work = work
        self.env = env
        # The window program's single-instance lock and settings stay inside the sweep's folder.
        self.kyo_env = dict(env, XDG_RUNTIME_DIR=os.path.join(work, "runtime"), HOME=os.path.join(work, "home"),
                            XDG_CONFIG_HOME=os.path.join(work, "home", ".config"), VORTANA_NO_DIALOGS="1",
                            XDG_CONFIG_DIRS=os.path.join(work, "no-system-config"))
        os.makedirs(self.kyo_env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        os.makedirs(self.kyo_env["HOME"], exist_ok=True)

    def start(self, op, data, argv, extra_env=None):
        """Starts the operation on the data folder; standard output and error are dropped."""
        if op.program == "cli":
            cmd, env = [self.vortana, "--data", data] + argv, dict(self.env)
        else:
            cmd = [os.path.join(self.bin, "VTKyo" if op.program == "kyo" else "VTFix")] + argv
            env = dict(self.kyo_env, VORTANA_DATA_DIR=data)
            if op.program == "kyo" and op.ends:
                env["VORTANA_EXIT_AFTER_START"] = "1"
        env.update(extra_env or {})
        return subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                stdin=subprocess.DEVNULL)

    def next_kyo_start(self, data):
        """The window program's next start on the folder: it must come up and leave by itself (a start
        that fails stops at its message and is ended here)."""
        env = dict(self.kyo_env, VORTANA_DATA_DIR=data, VORTANA_EXIT_AFTER_START="1")
        p = subprocess.Popen([os.path.join(self.bin, "VTKyo")], env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        try:
            rc = p.wait(timeout=120)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
            return "the window program's next start did not finish (a message waiting for the user?)"
        return None if rc == 0 else "the window program's next start ended with %d" % rc

    def run(self, data, *args, check=True, json_out=False):
        cmd = [self.vortana, "--data", data] + (["--json"] if json_out else []) + list(args)
        p = subprocess.run(cmd, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if check and p.returncode != 0:
            raise RuntimeError("%s: exit %d: %s" % (" ".join(args), p.returncode, p.stderr.strip()))
        return p


def sql(data, query, params=()):
    con = sqlite3.connect(os.path.join(data, "VTR.mdb"))
    try:
        con.execute("ATTACH ? AS k", (os.path.join(data, "VTK.mdb"),))
        con.execute("ATTACH ? AS z", (os.path.join(data, "ZMSTF.mdb"),))
        return con.execute(query, params).fetchall()
    finally:
        con.close()


def table_state(data):
    """The documents as stored, without save times."""
    state = {}
    for name, query in [
        ("Ry_Lib", "SELECT Code, Parent, Type, Name, Ninzu, Rymemo, kijun FROM Ry_Lib ORDER BY Code"),
        ("Ry_Lib_s", "SELECT Ry, Z_code, PecNo, sort_no, Syoumi, Junbi, Tanni FROM Ry_Lib_s ORDER BY Ry, sort_no, PecNo"),
        ("Ko_Lib", "SELECT Code, Parent, Type, Name FROM k.Ko_Lib ORDER BY Code"),
        ("Ko_Lib_Ry", "SELECT Ko, sort_no, Code, Meal, Name, Ninzu, Rymemo, kijun FROM k.Ko_Lib_Ry ORDER BY Ko, Code"),
        ("Ko_Lib_Ry_s", "SELECT Ko, Meal, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni FROM k.Ko_Lib_Ry_s "
                        "ORDER BY Ko, Ry, sort_no, PecNo"),
    ]:
        state[name] = sql(data, query)
    # The ingredient master as a whole (an update renumbers it): its digest.
    rows = sql(data, "SELECT PecNo, Code, Name, syou_cd, tou_cd, zin_cd FROM z.Zmst ORDER BY PecNo")
    state["Zmst"] = hashlib.md5(repr(rows).encode()).hexdigest()
    return state


def documents(state):
    """Each document with its own rows: a food with its lines, a set menu with its foods and their lines."""
    docs = {}
    for row in state["Ry_Lib"]:
        docs[("food", row[0])] = (row, tuple(r for r in state["Ry_Lib_s"] if r[0] == row[0]))
    for row in state["Ko_Lib"]:
        docs[("setmenu", row[0])] = (row, tuple(r for r in state["Ko_Lib_Ry"] if r[0] == row[0]),
                                     tuple(r for r in state["Ko_Lib_Ry_s"] if r[0] == row[0]))
    return docs


def classify(state, before, after):
    """"before", "after", "mixed" (each document wholly before or after, some of each: a multi-document
    operation cut between documents), or the list of documents that are neither."""
    if state == before:
        return "before"
    if state == after:
        return "after"
    d, b, a = documents(state), documents(before), documents(after)
    torn = [k for k in set(d) | set(b) | set(a) if d.get(k) != b.get(k) and d.get(k) != a.get(k)]
    if state["Zmst"] not in (before["Zmst"], after["Zmst"]):
        torn.append(("ingredient master", ""))
    if torn:
        return sorted(torn)
    # Rows outside any document (lines of a food that is gone) are caught by the dangling check.
    return "mixed"


def strip_dates(value):
    if isinstance(value, dict):
        return {k: strip_dates(v) for k, v in value.items() if k != "Mk_Date"}
    if isinstance(value, list):
        return [strip_dates(v) for v in value]
    return value


def shown_state(sweep, data, foods, sets):
    """The touched documents as the program shows them (None for a document that is not there)."""
    out = {}
    for kind, codes in (("foodlib", foods), ("setlib", sets)):
        for c in codes:
            p = sweep.run(data, kind, "show", str(c), check=False, json_out=True)
            out["%s %s" % (kind, c)] = strip_dates(json.loads(p.stdout)) if p.returncode == 0 else None
    return out


def touched(before, after):
    """Codes of the foods and set menus an operation changed (one of each when it changed none)."""
    foods, sets = set(), set()
    for table, into in (("Ry_Lib", foods), ("Ry_Lib_s", foods), ("Ko_Lib", sets), ("Ko_Lib_Ry", sets),
                        ("Ko_Lib_Ry_s", sets)):
        for row in set(before[table]) ^ set(after[table]):
            into.add(row[0])
    return sorted(foods) or [15], sorted(sets) or [15]


def dangling(data):
    """Lines that point at an ingredient or a food that is not there."""
    problems = []
    for what, query in [
        ("food line without its ingredient", "SELECT Ry, PecNo FROM Ry_Lib_s WHERE PecNo NOT IN (SELECT PecNo FROM z.Zmst)"),
        ("food line without its food", "SELECT Ry, PecNo FROM Ry_Lib_s WHERE Ry NOT IN (SELECT Code FROM Ry_Lib)"),
        ("set-menu line without its ingredient",
         "SELECT Ko, Ry, PecNo FROM k.Ko_Lib_Ry_s WHERE PecNo NOT IN (SELECT PecNo FROM z.Zmst)"),
        ("set-menu line without its food",
         "SELECT Ko, Ry FROM k.Ko_Lib_Ry_s s WHERE NOT EXISTS "
         "(SELECT 1 FROM k.Ko_Lib_Ry r WHERE r.Ko = s.Ko AND r.Code = s.Ry)"),
        ("set-menu food without its set menu",
         "SELECT Ko, Code FROM k.Ko_Lib_Ry WHERE Ko NOT IN (SELECT Code FROM k.Ko_Lib)"),
    ]:
        rows = sql(data, query)
        if rows:
            problems.append("%s: %s" % (what, rows[:3]))
    return problems


def integrity(data):
    problems = []
    for f in sorted(os.listdir(data)):
        if not f.endswith(".mdb"):
            continue
        con = sqlite3.connect(os.path.join(data, f))
        try:
            r = con.execute("PRAGMA integrity_check").fetchall()
            if r != [("ok",)]:
                problems.append("%s: %s" % (f, r[:3]))
        except sqlite3.Error as e:
            problems.append("%s: %s" % (f, e))
        finally:
            con.close()
    for f in DATA_FILES:
        if not os.path.exists(os.path.join(data, f)):
            problems.append("%s is missing" % f)
    return problems


def backup_complete(path):
    """Reads a backup file on its own: the header, the records and every packed file's digest."""
    with open(path, "rb") as fh:
        b = fh.read()
    if len(b) < 12 or b[:3] != b"VTB":
        return "not a backup header"
    (n,) = struct.unpack_from("<i", b, 8)
    off = 12 + 296 * n
    if n != len(DATA_FILES) or off > len(b):
        return "record count %d" % n
    pos = off
    for i in range(n):
        rec = b[12 + 296 * i: 12 + 296 * (i + 1)]
        (size,) = struct.unpack_from("<q", rec, 256)
        digest = rec[264:296].decode("ascii", "replace")
        if hashlib.md5(b[pos:pos + size]).hexdigest() != digest:
            return "packed file %d does not match its digest" % i
        pos += size
    return None if pos == len(b) else "trailing bytes"


def prepare(sweep, base):
    """A data folder with foods (one using an ingredient of the user's own), a folder, set menus,
    export files of each kind, a backup and an update folder."""
    sweep.run(base, "init")
    g = sql(base, "SELECT syou_cd, tou_cd, zin_cd FROM z.Zmst WHERE Code = '17045'")[0]
    sweep.run(base, "foods", "new", "--number", "99001", "--name", "自家製だし", "--class", "plant",
              "--group", str(g[0]), "--diabetes", str(g[1]), "--kidney", str(g[2]))
    sweep.run(base, "foodlib", "new", "ごはん", "--servings", "1", "--base", "100", "--line", "01088:150")   # 15
    sweep.run(base, "foodlib", "new", "みそ汁", "--servings", "2", "--base", "150",
              "--line", "17045:24", "--line", "06153:40", "--line", "99001:150")                           # 16
    sweep.run(base, "foodlib", "mkdir")                                                                      # 17
    sweep.run(base, "foodlib", "new", "焼き魚", "--servings", "1", "--base", "100", "--line", "10003:80",
              "--folder", "17")                                                                               # 18
    sweep.run(base, "foodlib", "new", "おひたし", "--servings", "4", "--base", "100", "--line", "06267:200",
              "--folder", "17")                                                                               # 19
    sweep.run(base, "setlib", "new", "昼食")                                                                  # 15
    sweep.run(base, "setlib", "add", "15", "15", "16", "18")
    files = os.path.join(sweep.work, "files")
    os.makedirs(files, exist_ok=True)
    sweep.run(base, "foodlib", "export", "16", "--to", files)
    sweep.run(base, "setlib", "export", "15", "--to", files)
    # The restore brings back this state after the food 19 and the user's ingredient have gone.
    sweep.run(base, "backup", os.path.join(files, "before.VTB"))
    sweep.run(base, "foodlib", "delete", "19")
    sweep.run(base, "setlib", "new", "夕食")                                                                  # 16
    sweep.run(base, "setlib", "add", "16", "15")
    # VTFix works on the standard tables an installation delivered into the folder: the 2023 tables.
    fixbase = os.path.join(sweep.work, "fixbase")
    shutil.copytree(base, fixbase)
    deliver(fixbase, os.path.join(ROOT, "data", "reference", "2023"))
    return {
        "foodfile": os.path.join(files, "みそ汁.VTF"),
        "setmenufile": os.path.join(files, "昼食.VTS"),
        "backup": os.path.join(files, "before.VTB"),
    }


def deliver(data, folder):
    """Replaces the standard tables of the folder's ingredient database with the CSV files of an update
    folder, as an installation does before it runs VTFix (empty cells are NULL)."""
    con = sqlite3.connect(os.path.join(data, "ZMSTF.mdb"))
    try:
        for table in ("Zmst2", "tan_m2", "ColName2", "ZmstMark2"):
            with open(os.path.join(folder, table + ".csv"), newline="", encoding="utf-8") as fh:
                rows = list(csv.reader(fh))
            header = rows[0]
            con.execute('DELETE FROM "%s"' % table)
            con.executemany('INSERT INTO "%s" (%s) VALUES (%s)' % (table, ", ".join('"%s"' % h for h in header),
                                                                 ", ".join("?" * len(header))),
                            [[c if c != "" else None for c in r] for r in rows[1:] if r])
        con.commit()
    finally:
        con.close()


def operations(files):
    """name: arguments ("{scratch}" is a folder of the run's own)"""
    out = os.path.join("{scratch}", "out.VTB")
    swap = ["swap-prepared", "swap-journal", "swap-rename:1", "swap-rename:2", "swap-rename:4", "swap-renamed"]
    commit = ["commit-file-synced:1", "commit-file-synced:2", "commit-file-synced:3"]
    return {
        "save-food": Op(["foodlib", "new", "煮物", "--servings", "3", "--base", "120", "--line", "06212:90",
                         "--line", "99001:60", "--line", "17007:9"], points=commit[:2]),
        "save-rename": Op(["foodlib", "rename", "16", "具だくさんみそ汁"]),
        "save-setmenu": Op(["setlib", "add", "16", "16", "18"]),
        "import-food": Op(["foodlib", "import", files["foodfile"]], points=commit[:2]),
        "import-setmenu": Op(["setlib", "import", files["setmenufile"]], points=commit[:2]),
        "paste-food": Op(["foodlib", "copy", "16", "--to", "17"]),
        "paste-setmenu": Op(["setlib", "copy", "15"]),
        "delete-folder": Op(["foodlib", "delete", "17"]),
        "delete-setmenu": Op(["setlib", "delete", "15"]),
        "backup": Op(["backup", out]),
        "restore": Op(["restore", files["backup"]], points=swap),
        "compact": Op(["compact"], points=swap),
        "update": Op(["update", os.path.join(ROOT, "data", "reference", "2023")], points=commit),
        # The window program: an export file given at its start is imported into its library (the
        # program then waits with its message); a start and an exit, which compacts the data files.
        "kyo-import-food": Op([files["foodfile"]], program="kyo", ends=False, points=commit[:2]),
        "kyo-import-setmenu": Op([files["setmenufile"]], program="kyo", ends=False, points=commit[:2]),
        "kyo-exit-compact": Op([], program="kyo", points=swap),
        # VTFix on the tables an installation delivered.
        "fix-update": Op([], program="fix", points=commit, base="fixbase"),
    }


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vortana", default=os.path.join(ROOT, "build", "dev", "bin", "vortana"))
    ap.add_argument("--kills", type=int, default=200, help="kills in all, spread over the operations")
    ap.add_argument("--ops", default="", help="comma-separated operation names (default: all)")
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--no-show", action="store_true", help="compare the tables only (faster)")
    ap.add_argument("--keep", default="", help="copy the data folder of each failure here")
    ap.add_argument("--no-points", action="store_true", help="random kills only, none at the kill points")
    ap.add_argument("--points", default="", help="comma-separated kill points to use where an operation has them "
                                                 "(default: all of each operation's)")
    a = ap.parse_args()

    seed = a.seed if a.seed is not None else int(time.time())
    rng = random.Random(seed)
    work = tempfile.mkdtemp(prefix="killsweep-")
    scratch_tmp = os.path.join(work, "tmp")
    os.makedirs(scratch_tmp)
    env = dict(os.environ, TMPDIR=scratch_tmp, ASAN_OPTIONS="detect_leaks=0", QT_QPA_PLATFORM="offscreen")
    env.pop("VORTANA_DATA_DIR", None)
    sweep = Sweep(a.vortana, work, env)
    base = os.path.join(work, "base")
    started = time.time()
    try:
        files = prepare(sweep, base)
        ops = operations(files)
        names = [n for n in (a.ops.split(",") if a.ops else ops.keys()) if n]
        for n in names:
            if n not in ops:
                sys.exit("unknown operation %s (known: %s)" % (n, ", ".join(ops)))
        attempts = {n: a.kills // len(names) + (1 if i < a.kills % len(names) else 0) for i, n in enumerate(names)}
        totals = {"runs": 0, "kills": 0, "points": 0, "finished": 0, "failures": 0}
        print("seed %d, %d operations, %d random kills%s" % (seed, len(names), a.kills,
                                                             "" if a.no_points else " and every kill point"))
        print("%-18s %5s %5s %6s %8s %8s %10s %6s %8s" % ("operation", "runs", "kills", "points", "finished",
                                                         "failures", "as before", "mixed", "full s"))
        for name in names:
            op = ops[name]
            show = not a.no_show
            opbase = os.path.join(work, op.base)

            def fresh():
                d = os.path.join(work, "run")
                shutil.rmtree(d, ignore_errors=True)
                shutil.copytree(opbase, d)
                sc = os.path.join(work, "scratch")
                shutil.rmtree(sc, ignore_errors=True)
                os.makedirs(sc)
                return d, [x.replace("{scratch}", sc) for x in op.args], sc

            def run_until_done(d, argv, extra_env=None, limit=None):
                """Runs the operation; one that does not end by itself is ended once its change is
                stored. Returns (seconds, exit status or None when it was ended here)."""
                t0 = time.time()
                p = sweep.start(op, d, argv, extra_env)
                if op.ends:
                    try:
                        rc = p.wait(timeout=limit or 600)
                        return time.time() - t0, rc
                    except subprocess.TimeoutExpired:
                        p.kill()
                        p.wait()
                        return time.time() - t0, None
                first = table_state(d)
                while p.poll() is None and time.time() - t0 < (limit or 600):
                    time.sleep(0.05)
                    try:
                        if table_state(d) != first:
                            break
                    except sqlite3.Error:
                        pass  # a file in the middle of its commit: looked at again
                took = time.time() - t0
                rc = p.poll()
                if rc is None:
                    p.kill()
                    p.wait()
                return took, rc

            before = table_state(opbase)
            d, argv, sc = fresh()
            full, rc = run_until_done(d, argv)
            if op.ends and rc != 0:
                raise RuntimeError("%s: exit %s when run to the end" % (name, rc))
            after = table_state(d)
            if not op.ends and after == before:
                raise RuntimeError("%s: the operation changed nothing within %.0f s" % (name, full))
            foods, sets = touched(before, after)
            before_shown = shown_state(sweep, opbase, foods, sets) if show else None
            after_shown = shown_state(sweep, d, foods, sets) if show else None

            counts = {"runs": 0, "kills": 0, "points": 0, "finished": 0, "failures": 0, "before": 0, "mixed": 0}
            chosen = [pt for pt in op.points if not a.points or pt in a.points.split(",")]
            plan = ([] if a.no_points else [("point", pt) for pt in chosen]) + \
                [("random", None)] * attempts[name]
            for how, point in plan:
                d, argv, sc = fresh()
                if how == "point":
                    # Killed by the program itself at the point; a point the run never passes lets it
                    # run to its end.
                    took, rc = run_until_done(d, argv, {"VORTANA_TEST_KILL_AT": point}, limit=3 * full + 30)
                    killed = rc == 137
                    delay = took
                    counts["points" if killed else "finished"] += 1
                else:
                    # The start (opening the databases) takes most of a short run, and the commits and
                    # file swaps come at its very end: half of the kills aim at the last fifth.
                    delay = (rng.uniform(0.8, 1.05) if rng.random() < 0.5 else rng.uniform(0.1, 0.8)) * full
                    p = sweep.start(op, d, argv)
                    time.sleep(delay)
                    killed = p.poll() is None
                    if killed:
                        p.send_signal(signal.SIGKILL)
                    p.wait()
                    counts["kills" if killed else "finished"] += 1
                counts["runs"] += 1
                problems = []
                if op.program == "kyo":
                    why = sweep.next_kyo_start(d)
                    if why:
                        problems.append(why)
                start = sweep.run(d, "foodlib", "list", "--all", check=False, json_out=True)
                if start.returncode != 0:
                    problems.append("the next start refuses the folder: " + start.stderr.strip()[:300])
                else:
                    problems += integrity(d)
                    if not problems:
                        problems += dangling(d)
                        state = classify(table_state(d), before, after)
                        expected = None
                        if state == "before":
                            counts["before"] += 1
                            expected = before_shown
                        elif state == "after":
                            expected = after_shown
                        elif state == "mixed":
                            counts["mixed"] += 1
                        else:
                            problems.append("documents neither wholly before nor after: %s" % state)
                        if show and expected is not None:
                            got = shown_state(sweep, d, foods, sets)
                            if got != expected:
                                problems.append("shown documents differ from the stored state")
                    out = os.path.join(sc, "out.VTB")
                    if name == "backup" and os.path.exists(out):
                        why = backup_complete(out)
                        if why:
                            problems.append("backup file under its name is incomplete: " + why)
                if problems:
                    counts["failures"] += 1
                    where = ("at %s" % point) if how == "point" else ("after %.3f s" % delay)
                    print("  FAIL %s %s%s:" % (name, where, " (killed)" if killed else ""))
                    for pr in problems:
                        print("    " + pr)
                    if a.keep:
                        dest = os.path.join(a.keep, "%s-%d" % (name, counts["runs"]))
                        shutil.copytree(d, dest, dirs_exist_ok=True)
            print("%-18s %5d %5d %6d %8d %8d %10d %6d %8.2f" % (name, counts["runs"], counts["kills"],
                                                               counts["points"], counts["finished"],
                                                               counts["failures"], counts["before"],
                                                               counts["mixed"], full))
            sys.stdout.flush()
            for k in totals:
                totals[k] += counts[k]
        left = [x for x in os.listdir(scratch_tmp)]
        print("total: %d runs, %d random kills, %d kills at kill points, %d finished before the kill, %d failures; "
              "%d scratch entries left in the temporary folder; %.0f s"
              % (totals["runs"], totals["kills"], totals["points"], totals["finished"], totals["failures"], len(left),
                 time.time() - started))
        return 1 if totals["failures"] else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
