#!/usr/bin/env python3
"""Validate the committed reference CSV files of the ingredient master and print a summary.

Usage: check_reference_data.py [--ref DIR]     (default: data/reference of this repository)

Checks the file format (UTF-8 without BOM, "\\n" line ends, exact headers), the food counts of
the 2020 tables and the 2023 addendum, unique record and food numbers, the nutrient catalogue,
the units, the group codes of every food against the group tables, the markers, and a few values
as the tables publish them. Exits 1 on the first kind of failure found (all failures are listed).

Standard library only (Python 3.11).
"""

import argparse
import csv
import io
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_REF = os.path.join(os.path.dirname(HERE), "data", "reference")

NUTRIENT_COLS = ("Enj Ene Wat Ami Pro Tri Cho Lip Fac Sat Mon Pol Pn3 Pn6 Ara Epa Dha Vlm Vld Tot Ply "
                 "Car Ora Ash Nat Kal Cal Mag Pho Iro Zin Cop Man Iod Sel Chr Mol Ret Caa Cab Cry Bca Ere "
                 "ViD ToA ToB ToG ToD ViK VB1 VB2 Nia Eni VB6 B12 Fol Pan Bio ViC Alc Esa").split()
FATTY_COLS = ["Fac", "Sat", "Mon", "Pol", "Pn3", "Pn6", "Ara", "Epa", "Dha"]
ZMST_HEAD = ["PecNo", "Code", "Name", "FindNo", "Text", "D_S", "syou_cd", "tou_cd", "zin_cd",
             "Ref", "Wca", "ManCD"] + NUTRIENT_COLS
COLNAME_HEAD = ["No", "Col", "Name", "PName1", "PName2", "PName3", "PTanni", "Format", "Digit", "Visible"]
TAN_HEAD = ["Z_Code", "PecNo", "tan_cd", "tan", "jun", "jyuuryou"]
HEADS = {
    "2020/Zmst.csv": ZMST_HEAD,
    "2020/ZmstMark.csv": ["PecNo", "Col", "Mark"],
    "2020/tan_m.csv": TAN_HEAD,
    "2020/ColName.csv": COLNAME_HEAD,
    "2020/bun_m.csv": ["jun", "dai_cd", "dai_name", "syou_cd", "syou_name"],
    "2020/tounyou_m.csv": ["jun", "tou_cd", "name", "name2"],
    "2020/zin_m.csv": ["jun", "zin_cd", "name", "name2", "name3"],
    "2023/Zmst2.csv": ZMST_HEAD,
    "2023/ZmstMark2.csv": ["Code", "Col", "Mark"],
    "2023/tan_m2.csv": TAN_HEAD,
    "2023/ColName2.csv": COLNAME_HEAD,
}
MARKS = {"Tr", "(Tr)", "-", "(0)", "est"}
ZERO_MARKS = {"Tr", "(Tr)", "-", "(0)"}
NUMBER = re.compile(r"\d+(?:\.\d+)?")
UNITS = {"kJ", "kcal", "g", "mg", "\u03bcg"}
VISIBLE = {"Ene", "Pro", "Lip", "Car", "Tot", "Nat", "Kal", "Cal", "Mag", "Pho", "Iro", "Zin", "Ere",
           "ViD", "ToA", "ViK", "VB1", "VB2", "Nia", "VB6", "B12", "Fol", "ViC", "Esa"}

# Values as the tables publish them: (code, column) -> (number text, marker or None).
SPOT_BOTH = {
    ("01001", "Name"): "アマランサス\u3000玄穀",
    ("01001", "Enj"): ("1452", None), ("01001", "Ene"): ("343", None),
    ("01001", "Wat"): ("13.5", None), ("01001", "Pro"): ("12.7", None),
    ("01001", "Ref"): ("0", None), ("01001", "Ami"): ("11.3", "est"),
    ("01001", "Cho"): ("0", "(0)"), ("01001", "Ply"): ("0.0", "-"),
    ("01001", "Ere"): ("0", "Tr"), ("01001", "Fac"): ("4.75", None),
    ("10003", "Ref"): ("55", None), ("10003", "Epa"): ("300", None),
    ("10003", "Dha"): ("570", None),
    ("13003", "Iro"): ("0.02", None),             # published with two decimals
    ("03001", "Fac"): ("0.00", "-"),              # sugar: not in the fatty-acid table
    ("03001", "Dha"): ("0", "-"),
    ("06371", "Iod"): ("0", "-"),                 # only a footnote mark in the table
}
SPOT_2020 = {
    ("15027", "ViD"): ("1.0", "est"),             # stored as -1 with the format 0.0_);(0.0)
    ("15027", "Cho"): ("98", "est"),
    ("15027", "B12"): ("0.3", "est"),
    ("15076", "Vld"): ("30.5", "est"),            # -30.5 whose bracket format was lost
    ("15156", "Tri"): ("2.8", "est"),             # text "2.8" with the format (@)
}
SPOT_2023 = {
    ("15027", "ViD"): ("0.7", "est"),             # 0.7 with the format (General)
    ("01206", "Ora"): ("0.0", "(0)"),             # 0 with the format (General)
}
FOODS_2020 = 2478
FOODS_2023 = 2538
NEW_IN_2023 = 60


class Checker:
    def __init__(self, ref):
        self.ref = ref
        self.failures = []

    def fail(self, text):
        if len(self.failures) < 200:
            self.failures.append(text)

    def read(self, rel):
        path = os.path.join(self.ref, rel)
        if not os.path.isfile(path):
            self.fail(f"{rel}: missing")
            return []
        with open(path, "rb") as f:
            data = f.read()
        if data.startswith(b"\xef\xbb\xbf"):
            self.fail(f"{rel}: starts with a byte order mark")
        if b"\r" in data:
            self.fail(f"{rel}: contains carriage returns")
        if not data.endswith(b"\n"):
            self.fail(f"{rel}: does not end with a line end")
        try:
            text = data.decode("utf-8")
        except UnicodeDecodeError as e:
            self.fail(f"{rel}: not UTF-8 ({e})")
            return []
        rows = list(csv.reader(io.StringIO(text, newline="")))
        if not rows or rows[0] != HEADS[rel]:
            self.fail(f"{rel}: header {rows[0] if rows else None} is not {HEADS[rel]}")
            return []
        head = rows[0]
        out = []
        for i, r in enumerate(rows[1:], start=2):
            if len(r) != len(head):
                self.fail(f"{rel} record {i}: {len(r)} fields, expected {len(head)}")
                continue
            out.append(dict(zip(head, r)))
        return out


def check_catalogue(c, rel, rows):
    if len(rows) != 61:
        c.fail(f"{rel}: {len(rows)} rows, expected 61")
    for i, r in enumerate(rows, 1):
        where = f"{rel} {r['Col']}"
        if r["No"] != str(i):
            c.fail(f"{where}: No {r['No']}, expected {i}")
        if i <= len(NUTRIENT_COLS) and r["Col"] != NUTRIENT_COLS[i - 1]:
            c.fail(f"{where}: row {i} should be {NUTRIENT_COLS[i - 1]}")
        if not r["Name"]:
            c.fail(f"{where}: no name")
        if r["PTanni"] not in UNITS:
            c.fail(f"{where}: unit {r['PTanni']!r}")
        digit = int(r["Digit"]) if r["Digit"].isdigit() else -1
        expected_format = "0" if digit == 0 else "0." + "0" * max(digit, 0)
        if digit < 0 or r["Format"] != expected_format:
            c.fail(f"{where}: format {r['Format']!r} and digits {r['Digit']!r} disagree")
        visible = r["Col"] in VISIBLE
        if r["Visible"] != ("1" if visible else "0"):
            c.fail(f"{where}: Visible {r['Visible']}, expected {int(visible)}")
    return {r["Col"]: int(r["Digit"]) for r in rows if r["Digit"].isdigit()}


def check_set(c, label, zmst, marks, tan, digits, groups, keyed_by_code):
    """Checks one edition; returns {code: row} and {(code, col): mark}."""
    by_code, pec_to_code = {}, {}
    previous = ""
    for i, r in enumerate(zmst, 1):
        code = r["Code"]
        where = f"{label} {code}"
        if r["PecNo"] != str(i):
            c.fail(f"{where}: PecNo {r['PecNo']}, expected {i}")
        if not re.fullmatch(r"\d{5}", code):
            c.fail(f"{where}: food number is not five digits")
        if code <= previous:
            c.fail(f"{where}: not in food-number order or not unique")
        previous = code
        by_code[code] = r
        pec_to_code[r["PecNo"]] = code
        if not r["Name"] or r["Name"] != r["Name"].strip(" \u3000"):
            c.fail(f"{where}: empty name or spaces around it")
        if not re.fullmatch(r"\d{4}(-\d+)?", r["FindNo"]):
            c.fail(f"{where}: index number {r['FindNo']!r}")
        if r["D_S"] not in ("1", "2"):
            c.fail(f"{where}: D_S {r['D_S']}")
        for col, table in (("syou_cd", "bun_m"), ("tou_cd", "tounyou_m"), ("zin_cd", "zin_m")):
            if r[col] not in groups[table]:
                c.fail(f"{where}: {col} {r[col]!r} is not in {table}")
        if r["Wca"] != "0" or r["ManCD"] != "0":
            c.fail(f"{where}: Wca/ManCD not 0")
        if not re.fullmatch(r"\d+", r["Ref"]) or int(r["Ref"]) >= 100:
            c.fail(f"{where}: refuse {r['Ref']!r}")
        for col in NUTRIENT_COLS:
            text = r[col]
            if not NUMBER.fullmatch(text):
                c.fail(f"{where} {col}: {text!r} is not a plain number")
                continue
            decimals = len(text.split(".")[1]) if "." in text else 0
            if col in digits and decimals < digits[col]:
                c.fail(f"{where} {col}: {text} has fewer decimals than {digits[col]}")
            if col in digits and decimals > digits[col] + 1:
                c.fail(f"{where} {col}: {text} has too many decimals")

    mark_of = {}
    for m in marks:
        code = m["Code"] if keyed_by_code else pec_to_code.get(m["PecNo"])
        where = f"{label} marker {m}"
        if code not in by_code:
            c.fail(f"{where}: unknown food")
            continue
        if m["Col"] not in NUTRIENT_COLS and m["Col"] != "Ref":
            c.fail(f"{where}: unknown column")
        if m["Mark"] not in MARKS:
            c.fail(f"{where}: unknown marker")
        key = (code, m["Col"])
        if key in mark_of:
            c.fail(f"{where}: given twice")
        mark_of[key] = m["Mark"]
        value = by_code[code].get(m["Col"], "")
        if m["Mark"] in ZERO_MARKS and NUMBER.fullmatch(value) and float(value) != 0:
            c.fail(f"{where}: the number cell is {value}, expected 0")

    units = {}
    for t in tan:
        units.setdefault(t["Z_Code"], []).append(t)
    if not tan:
        c.fail(f"{label} units: none read")
        by_code_with_units = {}
    else:
        by_code_with_units = by_code
    for code, r in by_code_with_units.items():
        rows = units.pop(code, [])
        got = sorted((u["PecNo"], u["tan_cd"], u["tan"], u["jun"], u["jyuuryou"]) for u in rows)
        want = [(r["PecNo"], "1", "g", "1", "1"), (r["PecNo"], "2", "kg", "2", "1000")]
        if got != want:
            c.fail(f"{label} units of {code}: {got}")
    for code in units:
        c.fail(f"{label} units: food {code} is not in the master")
    return by_code, mark_of


def check_spots(c, label, by_code, mark_of, spots):
    for (code, col), want in spots.items():
        row = by_code.get(code)
        if row is None:
            c.fail(f"{label} {code}: missing")
            continue
        if col == "Name":
            if row["Name"] != want:
                c.fail(f"{label} {code}: name {row['Name']!r}, expected {want!r}")
            continue
        got = (row[col], mark_of.get((code, col)))
        if got != want:
            c.fail(f"{label} {code} {col}: {got}, expected {want}")


def main(argv=None):
    parser = argparse.ArgumentParser(description="Validate the reference CSV files.")
    parser.add_argument("--ref", default=DEFAULT_REF, help="reference data folder (default: %(default)s)")
    args = parser.parse_args(argv)
    c = Checker(args.ref)
    data = {rel: c.read(rel) for rel in HEADS}

    bun, tou, zin = data["2020/bun_m.csv"], data["2020/tounyou_m.csv"], data["2020/zin_m.csv"]
    groups = {"bun_m": {r["syou_cd"] for r in bun}, "tounyou_m": {r["tou_cd"] for r in tou},
              "zin_m": {r["zin_cd"] for r in zin}}
    if len(groups["bun_m"]) != len(bun):
        c.fail("bun_m: syou_cd not unique")
    if sorted({int(r["dai_cd"]) for r in bun}) != list(range(1, 19)):
        c.fail("bun_m: the major groups are not 1..18")
    if len(tou) != 9 or len(groups["tounyou_m"]) != 9:
        c.fail(f"tounyou_m: {len(tou)} rows, expected 9 unique groups")
    if len(zin) != 12 or len(groups["zin_m"]) != 12:
        c.fail(f"zin_m: {len(zin)} rows, expected 12 unique groups")
    for rel, rows in (("bun_m", bun), ("tounyou_m", tou), ("zin_m", zin)):
        if [r["jun"] for r in rows] != [str(i) for i in range(1, len(rows) + 1)]:
            c.fail(f"{rel}: jun is not 1..{len(rows)}")

    digits = check_catalogue(c, "ColName.csv", data["2020/ColName.csv"])
    check_catalogue(c, "ColName2.csv", data["2023/ColName2.csv"])
    if data["2020/ColName.csv"] != data["2023/ColName2.csv"]:
        c.fail("ColName.csv and ColName2.csv differ")

    z20, m20 = check_set(c, "2020", data["2020/Zmst.csv"], data["2020/ZmstMark.csv"],
                         data["2020/tan_m.csv"], digits, groups, keyed_by_code=False)
    z23, m23 = check_set(c, "2023", data["2023/Zmst2.csv"], data["2023/ZmstMark2.csv"],
                         data["2023/tan_m2.csv"], digits, groups, keyed_by_code=True)
    new = sorted(set(z23) - set(z20))
    if len(z20) != FOODS_2020:
        c.fail(f"2020: {len(z20)} foods, expected {FOODS_2020}")
    if len(z23) != FOODS_2023:
        c.fail(f"2023: {len(z23)} foods, expected {FOODS_2023}")
    if len(new) != NEW_IN_2023 or set(z20) - set(z23):
        c.fail(f"2023: {len(new)} new foods and {len(set(z20) - set(z23))} dropped, "
               f"expected {NEW_IN_2023} new and none dropped")
    check_spots(c, "2020", z20, m20, {**SPOT_BOTH, **SPOT_2020})
    check_spots(c, "2023", z23, m23, {**SPOT_BOTH, **SPOT_2023})

    def no_fat(zm, marks):
        return sum(1 for code in zm if all(marks.get((code, col)) == "-" for col in FATTY_COLS))

    print(f"reference data in {args.ref}")
    print(f"  2020: {len(z20)} foods, {len(m20)} markers, {no_fat(z20, m20)} without fatty-acid values")
    print(f"  2023: {len(z23)} foods ({len(new)} new), {len(m23)} markers, "
          f"{no_fat(z23, m23)} without fatty-acid values")
    print(f"  groups: {len(bun)} food groups in 18 major groups, {len(tou)} diabetes groups, "
          f"{len(zin)} kidney groups; nutrient catalogue: {len(data['2020/ColName.csv'])} columns")
    spot = z20.get("01001")
    if spot:
        print(f"  01001 {spot['Name']}: Enj {spot['Enj']}, Ene {spot['Ene']}, Wat {spot['Wat']}, "
              f"Pro {spot['Pro']}, Ref {spot['Ref']}; markers "
              + ", ".join(f"{col} {mark}" for (code, col), mark in sorted(m20.items()) if code == "01001"))
    if c.failures:
        print(f"FAILED: {len(c.failures)} problem(s)")
        for f in c.failures:
            print("  " + f)
        return 1
    print("OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
