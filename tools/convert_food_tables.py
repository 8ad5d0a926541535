#!/usr/bin/env python3
"""Convert the official food composition spreadsheets into the reference CSV files.

Reads the MEXT spreadsheets (Standard Tables of Food Composition in Japan 2020, its 2023 addendum
and the addendum's fatty-acid table 1) and writes the ingredient master reference data as plain
UTF-8 CSV files, one file per database table:

    <out>/2020/Zmst.csv ZmstMark.csv tan_m.csv ColName.csv bun_m.csv tounyou_m.csv zin_m.csv
    <out>/2023/Zmst2.csv ZmstMark2.csv tan_m2.csv ColName2.csv

The food groups, the diabetes and kidney exchange groups and the animal/plant class of each food
come from the rule files in <rules>, then from the per-food overrides in <rules>/overrides.csv
(see data/reference/README.md).

Usage:
    convert_food_tables.py --source DIR [--out DIR] [--rules DIR]
    convert_food_tables.py --source DIR --check [--out DIR] [--rules DIR]

--out defaults to data/reference and --rules to data/reference/rules of this repository.

--check converts into a temporary folder and compares the result byte for byte with --out.
Exit codes: 0 done / identical, 1 differences or bad input, 77 source folder absent.

Standard library only (Python 3.11).
"""

import argparse
import csv
import hashlib
import io
import os
import re
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET
from collections import namedtuple
from decimal import Decimal, ROUND_HALF_UP

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
DEFAULT_OUT = os.path.join(REPO, "data", "reference")
DEFAULT_RULES = os.path.join(DEFAULT_OUT, "rules")

EXIT_SKIP = 77

SOURCES = {
    "main2020": ("mext-2020-main-table.xlsx",
                 "78a580acdec465b7952bf7075ad2cd0f0cc61363cc7140bffe08fe719259c1e7"),
    "main2023": ("mext-2020-addendum-2023-main-table.xlsx",
                 "2d22c94f314ed14dd3339fda5bf5e4b4a69a60622958ea4152d4034ef65bc5e3"),
    "fatty": ("mext-2020-addendum-2023-fatty-acids-table1.xlsx",
              "435ab7125d3de26fba968de952b463b71d011c6b0f50e8966112293c521fd5fd"),
}

FOODS_2020 = 2478
FOODS_2023 = 2538

# ---------------------------------------------------------------------------------------------
# Nutrient catalogue: program column, table identifier (成分識別子), source table ("main" or the
# fatty-acid table "fat"), display name, three print heading lines, unit, decimals, visible.
# The order is the catalogue order and the column order of Zmst.
# ---------------------------------------------------------------------------------------------
Nutrient = namedtuple("Nutrient", "col ident source name pname1 pname2 pname3 unit digits visible")
MU = "\u03bcg"  # Greek mu as the tables print it; it exists in code page 932, the micro sign does not

NUTRIENTS = [
    ("Enj", "ENERC", "main", "エネルギー（kJ）", "ｴﾈﾙｷﾞｰ", "", "", "kJ", 0, 0),
    ("Ene", "ENERC_KCAL", "main", "エネルギー", "ｴﾈﾙｷﾞｰ", "", "", "kcal", 0, 1),
    ("Wat", "WATER", "main", "水分", "水分", "", "", "g", 1, 0),
    ("Ami", "PROTCAA", "main", "アミノ酸組成によるたんぱく質", "ｱﾐﾉ酸組成", "による", "ﾀﾝﾊﾟｸ質", "g", 1, 0),
    ("Pro", "PROT-", "main", "たんぱく質", "ﾀﾝﾊﾟｸ質", "", "", "g", 1, 1),
    ("Tri", "FATNLEA", "main", "脂肪酸のトリアシルグリセロール当量", "脂肪酸のﾄﾘ", "ｱｼﾙｸﾞﾘｾ", "ﾛｰﾙ当量", "g", 1, 0),
    ("Cho", "CHOLE", "main", "コレステロール", "ｺﾚｽﾃ", "ﾛｰﾙ", "", "mg", 0, 0),
    ("Lip", "FAT-", "main", "脂質", "脂質", "", "", "g", 1, 1),
    ("Fac", "FACID", "fat", "脂肪酸総量", "脂肪酸", "総量", "", "g", 2, 0),
    ("Sat", "FASAT", "fat", "飽和脂肪酸", "飽和", "脂肪酸", "", "g", 2, 0),
    ("Mon", "FAMS", "fat", "一価不飽和脂肪酸", "一価", "不飽和", "脂肪酸", "g", 2, 0),
    ("Pol", "FAPU", "fat", "多価不飽和脂肪酸", "多価", "不飽和", "脂肪酸", "g", 2, 0),
    ("Pn3", "FAPUN3", "fat", "n-3系多価不飽和脂肪酸", "n-3系", "多価不飽和", "脂肪酸", "g", 2, 0),
    ("Pn6", "FAPUN6", "fat", "n-6系多価不飽和脂肪酸", "n-6系", "多価不飽和", "脂肪酸", "g", 2, 0),
    ("Ara", "F20D4N6", "fat", "アラキドン酸", "ｱﾗｷﾄﾞﾝ酸", "", "", "mg", 0, 0),
    ("Epa", "F20D5N3", "fat", "イコサペンタエン酸", "ｲｺｻﾍﾟﾝﾀ", "ｴﾝ酸", "(EPA)", "mg", 0, 0),
    ("Dha", "F22D6N3", "fat", "ドコサヘキサエン酸", "ﾄﾞｺｻﾍｷｻ", "ｴﾝ酸", "(DHA)", "mg", 0, 0),
    ("Vlm", "CHOAVLM", "main", "利用可能炭水化物（単糖当量）", "利用可能", "炭水化物", "(単糖当量)", "g", 1, 0),
    ("Vld", "CHOAVLDF-", "main", "差引き法による利用可能炭水化物", "差引き法", "利用可能", "炭水化物", "g", 1, 0),
    ("Tot", "FIB-", "main", "食物繊維総量", "食物繊維", "総量", "", "g", 1, 1),
    ("Ply", "POLYL", "main", "糖アルコール", "糖ｱﾙｺｰﾙ", "", "", "g", 1, 0),
    ("Car", "CHOCDF-", "main", "炭水化物", "炭水化物", "", "", "g", 1, 1),
    ("Ora", "OA", "main", "有機酸", "有機酸", "", "", "g", 1, 0),
    ("Ash", "ASH", "main", "灰分", "灰分", "", "", "g", 1, 0),
    ("Nat", "NA", "main", "ナトリウム", "ﾅﾄﾘｳﾑ", "", "", "mg", 0, 1),
    ("Kal", "K", "main", "カリウム", "ｶﾘｳﾑ", "", "", "mg", 0, 1),
    ("Cal", "CA", "main", "カルシウム", "ｶﾙｼｳﾑ", "", "", "mg", 0, 1),
    ("Mag", "MG", "main", "マグネシウム", "ﾏｸﾞﾈ", "ｼｳﾑ", "", "mg", 0, 1),
    ("Pho", "P", "main", "リン", "ﾘﾝ", "", "", "mg", 0, 1),
    ("Iro", "FE", "main", "鉄", "鉄", "", "", "mg", 1, 1),
    ("Zin", "ZN", "main", "亜鉛", "亜鉛", "", "", "mg", 1, 1),
    ("Cop", "CU", "main", "銅", "銅", "", "", "mg", 2, 0),
    ("Man", "MN", "main", "マンガン", "ﾏﾝｶﾞﾝ", "", "", "mg", 2, 0),
    ("Iod", "ID", "main", "ヨウ素", "ﾖｳ素", "", "", MU, 0, 0),
    ("Sel", "SE", "main", "セレン", "ｾﾚﾝ", "", "", MU, 0, 0),
    ("Chr", "CR", "main", "クロム", "ｸﾛﾑ", "", "", MU, 0, 0),
    ("Mol", "MO", "main", "モリブデン", "ﾓﾘﾌﾞﾃﾞﾝ", "", "", MU, 0, 0),
    ("Ret", "RETOL", "main", "レチノール", "ﾚﾁﾉｰﾙ", "", "", MU, 0, 0),
    ("Caa", "CARTA", "main", "α-カロテン", "α-ｶﾛﾃﾝ", "", "", MU, 0, 0),
    ("Cab", "CARTB", "main", "β-カロテン", "β-ｶﾛﾃﾝ", "", "", MU, 0, 0),
    ("Cry", "CRYPXB", "main", "β-クリプトキサンチン", "β-ｸﾘﾌﾟﾄ", "ｷｻﾝﾁﾝ", "", MU, 0, 0),
    ("Bca", "CARTBEQ", "main", "β-カロテン当量", "β-ｶﾛﾃﾝ", "当量", "", MU, 0, 0),
    ("Ere", "VITA_RAE", "main", "レチノール活性当量", "ﾋﾞﾀﾐﾝA", "ﾚﾁﾉｰﾙ", "活性当量", MU, 0, 1),
    ("ViD", "VITD", "main", "ビタミンD", "ﾋﾞﾀﾐﾝD", "", "", MU, 1, 1),
    ("ToA", "TOCPHA", "main", "α-トコフェロール", "ﾋﾞﾀﾐﾝE", "α-ﾄｺﾌｪ", "ﾛｰﾙ", "mg", 1, 1),
    ("ToB", "TOCPHB", "main", "β-トコフェロール", "ﾋﾞﾀﾐﾝE", "β-ﾄｺﾌｪ", "ﾛｰﾙ", "mg", 1, 0),
    ("ToG", "TOCPHG", "main", "γ-トコフェロール", "ﾋﾞﾀﾐﾝE", "γ-ﾄｺﾌｪ", "ﾛｰﾙ", "mg", 1, 0),
    ("ToD", "TOCPHD", "main", "δ-トコフェロール", "ﾋﾞﾀﾐﾝE", "δ-ﾄｺﾌｪ", "ﾛｰﾙ", "mg", 1, 0),
    ("ViK", "VITK", "main", "ビタミンK", "ﾋﾞﾀﾐﾝK", "", "", MU, 0, 1),
    ("VB1", "THIA", "main", "ビタミンB1", "ﾋﾞﾀﾐﾝB1", "", "", "mg", 2, 1),
    ("VB2", "RIBF", "main", "ビタミンB2", "ﾋﾞﾀﾐﾝB2", "", "", "mg", 2, 1),
    ("Nia", "NIA", "main", "ナイアシン", "ﾅｲｱｼﾝ", "", "", "mg", 1, 1),
    ("Eni", "NE", "main", "ナイアシン当量", "ﾅｲｱｼﾝ", "当量", "", "mg", 1, 0),
    ("VB6", "VITB6A", "main", "ビタミンB6", "ﾋﾞﾀﾐﾝB6", "", "", "mg", 2, 1),
    ("B12", "VITB12", "main", "ビタミンB12", "ﾋﾞﾀﾐﾝB12", "", "", MU, 1, 1),
    ("Fol", "FOL", "main", "葉酸", "葉酸", "", "", MU, 0, 1),
    ("Pan", "PANTAC", "main", "パントテン酸", "ﾊﾟﾝﾄﾃﾝ酸", "", "", "mg", 2, 0),
    ("Bio", "BIOT", "main", "ビオチン", "ﾋﾞｵﾁﾝ", "", "", MU, 1, 0),
    ("ViC", "VITC", "main", "ビタミンC", "ﾋﾞﾀﾐﾝC", "", "", "mg", 0, 1),
    ("Alc", "ALC", "main", "アルコール", "ｱﾙｺｰﾙ", "", "", "g", 1, 0),
    ("Esa", "NACL_EQ", "main", "食塩相当量", "食塩", "相当量", "", "g", 1, 1),
]
NUTRIENTS = [Nutrient(*n) for n in NUTRIENTS]
NUTRIENT_COLS = [n.col for n in NUTRIENTS]
REFUSE_ID = "REFUSE"

ZMST_HEAD = ["PecNo", "Code", "Name", "FindNo", "Text", "D_S", "syou_cd", "tou_cd", "zin_cd",
             "Ref", "Wca", "ManCD"] + NUTRIENT_COLS

# ---------------------------------------------------------------------------------------------
# Classification tables.
# ---------------------------------------------------------------------------------------------
# bun_m: the 18 food groups of the tables, each with the minor groups of food-service reports.
FOOD_GROUPS = [
    (1, "穀類", ["米・米加工品", "小麦・小麦加工品", "その他の穀類"]),
    (2, "いも及びでん粉類", ["いも・いも加工品", "でん粉・でん粉製品"]),
    (3, "砂糖及び甘味類", ["砂糖及び甘味類"]),
    (4, "豆類", ["大豆・大豆製品", "その他の豆・豆製品"]),
    (5, "種実類", ["種実類"]),
    (6, "野菜類", ["緑黄色野菜", "その他の野菜", "漬物"]),
    (7, "果実類", ["果実（生）", "果実加工品"]),
    (8, "きのこ類", ["きのこ類"]),
    (9, "藻類", ["藻類"]),
    (10, "魚介類", ["生鮮", "加工品"]),
    (11, "肉類", ["生鮮", "加工品"]),
    (12, "卵類", ["卵類"]),
    (13, "乳類", ["牛乳", "乳製品"]),
    (14, "油脂類", ["植物性油脂", "動物性油脂"]),
    (15, "菓子類", ["菓子類"]),
    (16, "し好飲料類", ["アルコール飲料", "その他のし好飲料"]),
    (17, "調味料及び香辛料類", ["食塩", "しょうゆ", "みそ", "その他の調味料", "香辛料類"]),
    (18, "調理済み流通食品類", ["調理済み流通食品類"]),
]

# tounyou_m: the groups of the diabetes food exchange lists (1 unit = 80 kcal), in display order.
DIABETES_GROUPS = [
    (1, "表1", "穀物・いも・炭水化物の多い野菜と種実・豆（大豆を除く）"),
    (2, "表2", "くだもの"),
    (3, "表3", "魚介・大豆とその製品・卵・チーズ・肉"),
    (4, "表4", "牛乳と乳製品（チーズを除く）"),
    (5, "表5", "油脂・脂質の多い種実・多脂性食品"),
    (6, "表6", "野菜（炭水化物の多い一部の野菜を除く）・海藻・きのこ・こんにゃく"),
    (7, "調味料", "みそ・みりん・砂糖など"),
    (8, "嗜好食品", "アルコール飲料・菓子類・嗜好飲料"),
    (9, "表外", "交換表で扱わない食品（調理済み流通食品など）"),
]

# zin_m: the groups of the kidney disease food exchange lists (1 unit = 3 g protein), in display
# order; name3 is the short heading printed in the report columns.
KIDNEY_GROUPS = [
    (1, "表1", "ご飯・パン・めん", "主食"),
    (2, "表2", "果実・種実・いも", "果実いも"),
    (3, "表3", "野菜", "野菜"),
    (4, "表4", "魚介・肉・卵・豆とその製品・乳とその製品", "魚肉卵豆乳"),
    (5, "表5", "砂糖・甘味品・ジャム・ジュース・でん粉", "砂糖でん粉"),
    (6, "表6", "油脂", "油脂"),
    (7, "別表1", "きのこ・海藻・こんにゃく", "きのこ海藻"),
    (8, "別表2", "嗜好飲料", "嗜好飲料"),
    (9, "別表3", "菓子", "菓子"),
    (10, "別表4", "調味料", "調味料"),
    (11, "別表5", "調理加工食品", "調理加工"),
    (12, "治療用", "治療用特殊食品", "治療用"),
]

RULE_FILES = [
    # (Zmst column, rule file in the rule folder)
    ("syou_cd", "food_groups.csv"),
    ("tou_cd", "diabetes_groups.csv"),
    ("zin_cd", "kidney_groups.csv"),
    ("D_S", "animal_plant.csv"),
]


class ConversionError(Exception):
    pass


# ---------------------------------------------------------------------------------------------
# xlsx reading (zipfile + ElementTree).
# ---------------------------------------------------------------------------------------------
NS_MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
NS_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
NS_PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
M = "{%s}" % NS_MAIN

# Built-in number formats that can occur in these files (ECMA-376, 18.8.30).
BUILTIN_FORMATS = {0: "General", 1: "0", 2: "0.00", 3: "#,##0", 4: "#,##0.00", 9: "0%",
                   10: "0.00%", 11: "0.00E+00", 49: "@"}


def _col_index(ref):
    n = 0
    for ch in ref:
        if "A" <= ch <= "Z":
            n = n * 26 + ord(ch) - 64
        else:
            break
    return n - 1


class Cell:
    __slots__ = ("raw", "is_text", "fmt")

    def __init__(self, raw, is_text, fmt):
        self.raw = raw          # the stored value as text (None when empty)
        self.is_text = is_text  # True for strings, False for numbers
        self.fmt = fmt          # number format code of the cell's style

    def text(self):
        return "" if self.raw is None else self.raw


class Workbook:
    def __init__(self, path):
        self.path = path
        self.zip = zipfile.ZipFile(path)
        names = set(self.zip.namelist())
        self.strings = []
        if "xl/sharedStrings.xml" in names:
            root = ET.fromstring(self.zip.read("xl/sharedStrings.xml"))
            for si in root.findall(M + "si"):
                self.strings.append(self._string_item(si))
        styles = ET.fromstring(self.zip.read("xl/styles.xml"))
        custom = {int(n.get("numFmtId")): n.get("formatCode")
                  for n in styles.iterfind(M + "numFmts/" + M + "numFmt")}
        self.xf_formats = []
        for xf in styles.iterfind(M + "cellXfs/" + M + "xf"):
            fid = int(xf.get("numFmtId", "0"))
            self.xf_formats.append(custom.get(fid, BUILTIN_FORMATS.get(fid, "General")))
        wb = ET.fromstring(self.zip.read("xl/workbook.xml"))
        rels = ET.fromstring(self.zip.read("xl/_rels/workbook.xml.rels"))
        targets = {r.get("Id"): r.get("Target") for r in rels.iter("{%s}Relationship" % NS_PKG_REL)}
        self.sheets = []
        for sh in wb.iterfind(M + "sheets/" + M + "sheet"):
            target = targets[sh.get("{%s}id" % NS_REL)]
            target = target[1:] if target.startswith("/") else "xl/" + target
            self.sheets.append((sh.get("name"), target))

    @staticmethod
    def _string_item(si):
        # Plain text or rich-text runs; phonetic runs (rPh) are not part of the value.
        parts = []
        for child in si:
            if child.tag == M + "t":
                parts.append(child.text or "")
            elif child.tag == M + "r":
                t = child.find(M + "t")
                if t is not None:
                    parts.append(t.text or "")
        return _unescape_ooxml("".join(parts))

    def sheet_names(self):
        return [n for n, _ in self.sheets]

    def rows(self, sheet_name):
        """Yields (row number, {column index: Cell}) in sheet order."""
        path = dict(self.sheets)[sheet_name]
        row_number = 0
        with self.zip.open(path) as stream:
            for _event, el in ET.iterparse(stream):
                if el.tag != M + "row":
                    continue
                row_number = int(el.get("r", row_number + 1))
                cells, col = {}, -1
                for c in el.iterfind(M + "c"):
                    t = c.get("t")
                    style = int(c.get("s", "0"))
                    fmt = self.xf_formats[style] if style < len(self.xf_formats) else "General"
                    v = c.find(M + "v")
                    raw = v.text if v is not None else None
                    if t == "s":
                        raw = self.strings[int(raw)] if raw is not None else None
                    elif t == "inlineStr":
                        inline = c.find(M + "is")
                        raw = self._string_item(inline) if inline is not None else None
                    col = _col_index(c.get("r")) if c.get("r") else col + 1
                    # Strings, formula strings, errors and booleans are text; the rest numbers.
                    cells[col] = Cell(raw, t in ("s", "inlineStr", "str", "e", "b"), fmt)
                yield row_number, cells
                el.clear()


def _unescape_ooxml(s):
    # Characters that XML cannot carry are written as _xHHHH_.
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), s)


# ---------------------------------------------------------------------------------------------
# Number formats: the text a cell shows, which is what the tables publish.
# ---------------------------------------------------------------------------------------------
def _split_sections(code):
    sections, cur, i, quoted = [], "", 0, False
    while i < len(code):
        ch = code[i]
        if quoted:
            cur += ch
            quoted = ch != '"'
        elif ch == '"':
            cur += ch
            quoted = True
        elif ch == "\\" and i + 1 < len(code):
            cur += code[i:i + 2]
            i += 1
        elif ch == ";":
            sections.append(cur)
            cur = ""
        else:
            cur += ch
        i += 1
    sections.append(cur)
    return sections


def excel_decimal(raw):
    """The stored double as Excel shows it: at most 15 significant digits (no float noise)."""
    return Decimal(format(float(raw), ".15g"))


def _general(value):
    return format(value.normalize(), "f")


def _render_section(section, value, text):
    """Renders one format section; value is a non-negative Decimal, or text for @."""
    out = []
    i = 0
    while i < len(section):
        ch = section[i]
        if ch == "\\" and i + 1 < len(section):
            out.append(section[i + 1])
            i += 2
        elif ch == '"':
            j = section.find('"', i + 1)
            j = len(section) if j < 0 else j
            out.append(section[i + 1:j])
            i = j + 1
        elif ch in "_*":
            i += 2  # padding to the width of the next character / fill: no text
        elif section.startswith("General", i) or section.startswith("general", i):
            out.append(text if text is not None else _general(value))
            i += 7
        elif ch == "@":
            out.append(text if text is not None else _general(value))
            i += 1
        elif ch == "[":
            j = section.find("]", i)
            i = len(section) if j < 0 else j + 1  # colour or condition
        else:
            m = re.match(r"[0#?,]+(\.[0#?]*)?", section[i:])
            if m and text is None:
                decimals = len(m.group(1)) - 1 if m.group(1) else 0
                q = value.quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_UP)
                out.append(format(q, "f"))
                i += m.end()
            else:
                out.append(ch)
                i += 1
    return "".join(out)


def displayed_text(cell):
    """The text Excel shows for the cell (number format applied)."""
    if cell.raw is None:
        return ""
    sections = _split_sections(cell.fmt or "General")
    if cell.is_text:
        if len(sections) >= 4:
            return _render_section(sections[3], None, cell.raw)
        if len(sections) == 1 and "@" in sections[0]:
            return _render_section(sections[0], None, cell.raw)
        return cell.raw  # a format without a text section leaves text as it is
    value = excel_decimal(cell.raw)
    if len(sections) == 1 or (value >= 0 and not (value == 0 and len(sections) >= 3)):
        s = _render_section(sections[0], abs(value), None)
        return "-" + s if value < 0 and len(sections) == 1 else s
    if value < 0:
        return _render_section(sections[1], -value, None)
    return _render_section(sections[2], value, None)


# ---------------------------------------------------------------------------------------------
# Published values: number to compute with and marker.
# ---------------------------------------------------------------------------------------------
MARK_TR, MARK_ETR, MARK_NONE, MARK_EZERO, MARK_EST = "Tr", "(Tr)", "-", "(0)", "est"
NUMBER_RE = re.compile(r"\d+(?:\.\d+)?")
_FULLWIDTH = str.maketrans("（）０１２３４５６７８９．－", "()0123456789.-")


class Notes:
    """Unusual cells met during conversion, reported at the end."""

    def __init__(self):
        self.items = []

    def add(self, text):
        self.items.append(text)


def published_value(cell, where, notes):
    """(Decimal value >= 0, marker or None) for a value cell as the tables publish it."""
    shown = displayed_text(cell).strip().translate(_FULLWIDTH)
    if cell.raw is None or shown == "":
        notes.add(f"{where}: empty cell, taken as '-'")
        return Decimal(0), MARK_NONE
    if shown.endswith("\u2020"):
        # "†" marks a value measured by the prescribed method (explained in the remarks).
        shown = shown[:-1].strip()
    if shown == "Tr":
        return Decimal(0), MARK_TR
    if shown == "(Tr)":
        return Decimal(0), MARK_ETR
    if shown in ("-", "\u2010", "\u2212"):
        return Decimal(0), MARK_NONE
    if re.fullmatch(r"\(0(?:\.0+)?\)", shown):
        return Decimal(0), MARK_EZERO
    if shown == "*":
        notes.add(f"{where}: only a footnote mark '*' (value given in the text), taken as '-'")
        return Decimal(0), MARK_NONE
    m = re.fullmatch(r"\((\d+(?:\.\d+)?)\)", shown)
    if m:
        return Decimal(m.group(1)), MARK_EST
    if NUMBER_RE.fullmatch(shown):
        return Decimal(shown), None
    if re.fullmatch(r"-\d+(?:\.\d+)?", shown) and not cell.is_text:
        # A negative number is how the confectionery rows store a bracketed value; here the
        # bracket format was lost. No component is negative, so it is read as an estimate.
        notes.add(f"{where}: negative value {shown} without bracket format, read as ({shown[1:]})")
        return Decimal(shown[1:]), MARK_EST
    raise ConversionError(f"{where}: cannot read the published value {shown!r} (raw {cell.raw!r})")


def number_text(value, decimals):
    """The published number as plain text with at least the column's decimals.

    The value is the number the table shows (float noise already gone), so it never has more
    decimals than were published; the few cells published with one decimal more than the rest of
    their column (iron of milk: 0.02) keep it."""
    places = max(decimals, -value.as_tuple().exponent)
    q = value.quantize(Decimal(1).scaleb(-places), rounding=ROUND_HALF_UP)
    return format(abs(q) if q == 0 else q, "f")


# ---------------------------------------------------------------------------------------------
# Reading a composition table.
# ---------------------------------------------------------------------------------------------
def _squash(text):
    return re.sub(r"\s+", "", text or "")


def _clean_text(text):
    text = (text or "").replace("\r\n", "\n").replace("\r", "\n")
    return text.strip(" \t\n\u3000")


class Food:
    def __init__(self, code, find_no, name, remarks):
        self.code = code
        self.find_no = find_no
        self.name = name
        self.remarks = remarks
        self.cells = {}  # identifier -> Cell


class Table:
    """The foods of one composition spreadsheet, keyed by food number."""

    def __init__(self):
        self.foods = {}
        self.units = {}  # identifier -> unit text as the unit row gives it

    def ordered(self):
        return [self.foods[c] for c in sorted(self.foods)]


LABELS = {"食品番号": "code", "索引番号": "find_no", "食品名": "name", "備考": "remarks"}


def read_table(book, sheet_names, notes):
    table = Table()
    for sheet in sheet_names:
        header = {}   # role -> column
        ids = None    # column -> identifier
        unit_row = None
        for rownum, cells in book.rows(sheet):
            if ids is None:
                for col, cell in cells.items():
                    label = _squash(cell.raw) if cell.is_text else ""
                    if label in LABELS and LABELS[label] not in header:
                        header[LABELS[label]] = col
                    if label == "単位":
                        unit_row = cells
                if any(c.is_text and _squash(c.raw) == "成分識別子" for c in cells.values()):
                    ids = {col: c.raw.strip() for col, c in cells.items()
                           if c.is_text and c.raw and c.raw.strip() and _squash(c.raw) != "成分識別子"}
                    missing = {"code", "find_no", "name", "remarks"} - set(header)
                    if missing:
                        raise ConversionError(f"{book.path} [{sheet}]: no column for {sorted(missing)}")
                    if unit_row is not None:
                        _read_units(table, ids, unit_row)
                continue
            code_cell = cells.get(header["code"])
            code = code_cell.text().strip() if code_cell else ""
            if not table.foods and any(c.is_text and _squash(c.raw) == "単位" for c in cells.values()):
                _read_units(table, ids, cells)  # the unit row below the identifier row
                continue
            if not re.fullmatch(r"\d{5}", code):
                if code:
                    raise ConversionError(f"{book.path} [{sheet}] row {rownum}: food number {code!r}")
                continue
            if code in table.foods:
                raise ConversionError(f"{book.path}: food {code} appears twice")
            find_cell = cells.get(header["find_no"])
            find_text = displayed_text(find_cell).strip() if find_cell else ""
            m = re.fullmatch(r"(\d+)(-\d+)?", find_text)
            if not m:
                raise ConversionError(f"{book.path} [{sheet}] {code}: index number {find_text!r}")
            find_no = m.group(1).zfill(4) + (m.group(2) or "")
            name = _clean_text(cells[header["name"]].text()) if header["name"] in cells else ""
            raw_name = cells[header["name"]].text() if header["name"] in cells else ""
            if name != raw_name:
                notes.add(f"{os.path.basename(book.path)} {code}: spaces around the name removed")
            if not name:
                raise ConversionError(f"{book.path} [{sheet}] {code}: no food name")
            rem = cells.get(header["remarks"])
            food = Food(code, find_no, name, _clean_text(rem.text()) if rem else "")
            for col, ident in ids.items():
                food.cells[ident] = cells.get(col, Cell(None, False, "General"))
            table.foods[code] = food
        if ids is None:
            raise ConversionError(f"{book.path} [{sheet}]: no identifier row (成分識別子)")
    return table


def _read_units(table, ids, unit_row):
    # The unit row labels each column, or a run of columns: "(…… g ……)" spans to the next label.
    current = None
    for col in range(0, max(max(ids), max(unit_row)) + 1):
        cell = unit_row.get(col)
        text = cell.text().strip() if cell else ""
        if text:
            m = re.search(r"(kJ|kcal|mg|\u03bcg|\u00b5g|g|%)", text)
            current = m.group(1).replace("\u00b5", "\u03bc") if m else None
        if col in ids and current:
            table.units.setdefault(ids[col], current)


def main_table_sheets(book):
    """The sheet with the whole table when there is one, else every group sheet."""
    names = book.sheet_names()
    whole = [n for n in names if _squash(n) == "表全体"]
    return whole if whole else names


# ---------------------------------------------------------------------------------------------
# Classification rules (data/reference/rules/*.csv).
# ---------------------------------------------------------------------------------------------
class Rule:
    def __init__(self, codes, name, value, where):
        self.value = value
        self.low = self.high = self.prefix = None
        if "-" in codes:
            self.low, self.high = (c.strip() for c in codes.split("-", 1))
            if not (re.fullmatch(r"\d{5}", self.low) and re.fullmatch(r"\d{5}", self.high)):
                raise ConversionError(f"{where}: bad food number range {codes!r}")
        else:
            if codes and not re.fullmatch(r"\d{1,5}", codes):
                raise ConversionError(f"{where}: bad food number prefix {codes!r}")
            self.prefix = codes
        try:
            self.name = re.compile(name) if name else None
        except re.error as e:
            raise ConversionError(f"{where}: bad name pattern {name!r}: {e}") from None

    def matches(self, code, name):
        if self.prefix is not None:
            if not code.startswith(self.prefix):
                return False
        elif not (self.low <= code <= self.high):
            return False
        return self.name is None or self.name.search(name) is not None


def load_rules(rules_dir, filename, valid):
    path = os.path.join(rules_dir, filename)
    if not os.path.isfile(path):
        raise ConversionError(f"rule file missing: {path}")
    rules = []
    with open(path, encoding="utf-8", newline="") as f:
        reader = csv.DictReader(f)
        if reader.fieldnames != ["codes", "name", "value", "note"]:
            raise ConversionError(f"{path}: header must be codes,name,value,note")
        for i, row in enumerate(reader, start=2):
            where = f"{filename} line {i}"
            try:
                value = int(row["value"])
            except (TypeError, ValueError):
                raise ConversionError(f"{where}: value {row['value']!r} is not a number") from None
            if value not in valid:
                raise ConversionError(f"{where}: value {value} is not a code of its table")
            rules.append(Rule(row["codes"].strip(), row["name"], value, where))
    return rules


def classify(rules, food):
    """The value of the last rule that matches the food (later rules refine earlier ones)."""
    value = None
    for rule in rules:
        if rule.matches(food.code, food.name):
            value = rule.value
    return value


def valid_group_values():
    return {
        "syou_cd": {g * 100 + i + 1 for g, _, subs in FOOD_GROUPS for i in range(len(subs))},
        "tou_cd": {g[0] for g in DIABETES_GROUPS},
        "zin_cd": {g[0] for g in KIDNEY_GROUPS},
        "D_S": {1, 2},
    }


def load_all_rules(rules_dir):
    valid = valid_group_values()
    rules = {col: load_rules(rules_dir, fn, valid[col]) for col, fn in RULE_FILES}
    rules[OVERRIDES] = load_overrides(rules_dir, valid)
    return rules


# The per-food overrides: judgements about one food that no rule over the food's name can state
# (the food's identity is only in its remarks, or one food of a kind differs from the rest). Each
# row names the food, the column, the value and the reason; the reason is required.
OVERRIDES = "overrides"
OVERRIDE_FILE = "overrides.csv"


def load_overrides(rules_dir, valid):
    path = os.path.join(rules_dir, OVERRIDE_FILE)
    if not os.path.isfile(path):
        raise ConversionError(f"rule file missing: {path}")
    overrides = {}  # (code, column) -> (value, where)
    with open(path, encoding="utf-8", newline="") as f:
        reader = csv.DictReader(f)
        if reader.fieldnames != ["code", "column", "value", "reason"]:
            raise ConversionError(f"{path}: header must be code,column,value,reason")
        for i, row in enumerate(reader, start=2):
            where = f"{OVERRIDE_FILE} line {i}"
            code, column = (row["code"] or "").strip(), (row["column"] or "").strip()
            if not re.fullmatch(r"\d{5}", code):
                raise ConversionError(f"{where}: {code!r} is not a food number")
            if column not in valid:
                raise ConversionError(f"{where}: {column!r} is not one of {', '.join(valid)}")
            try:
                value = int(row["value"])
            except (TypeError, ValueError):
                raise ConversionError(f"{where}: value {row['value']!r} is not a number") from None
            if value not in valid[column]:
                raise ConversionError(f"{where}: value {value} is not a code of its table")
            if not (row["reason"] or "").strip():
                raise ConversionError(f"{where}: an override needs its reason")
            if (code, column) in overrides:
                raise ConversionError(f"{where}: {code} {column} is overridden twice")
            overrides[(code, column)] = (value, where)
    return overrides


def check_overrides(rules, tables):
    """Every override names a food of the tables and changes what the rules give it in at least one
    set; an override that the rules already agree with is stale and must go."""
    for (code, column), (value, where) in rules[OVERRIDES].items():
        foods = [t.foods[code] for t in tables if code in t.foods]
        if not foods:
            raise ConversionError(f"{where}: no food {code} in the tables")
        if all(classify(rules[column], food) == value for food in foods):
            raise ConversionError(f"{where}: the rules already give {code} {column} = {value}; "
                                  f"remove the override")


def food_groups(rules, food):
    """syou_cd, tou_cd, zin_cd and D_S of a food: the rules, then the food's overrides."""
    groups = {}
    for col in ("syou_cd", "tou_cd", "zin_cd", "D_S"):
        groups[col] = classify(rules[col], food)
        override = rules[OVERRIDES].get((food.code, col))
        if override is not None:
            groups[col] = override[0]
        if groups[col] is None:
            raise ConversionError(f"{food.code} {food.name}: no {col} rule matches")
    return groups


# ---------------------------------------------------------------------------------------------
# Building the tables.
# ---------------------------------------------------------------------------------------------
def nutrient_cells(food, fat_food, notes):
    """[(text, marker)] for the 61 nutrient columns of a food, in catalogue order."""
    out = []
    for n in NUTRIENTS:
        if n.source == "fat" and fat_food is None:
            out.append((number_text(Decimal(0), n.digits), MARK_NONE))
            continue
        holder = fat_food if n.source == "fat" else food
        cell = holder.cells.get(n.ident)
        if cell is None:
            raise ConversionError(f"{food.code}: no column {n.ident}")
        value, mark = published_value(cell, f"{food.code} {n.ident}", notes)
        out.append((number_text(value, n.digits), mark))
    return out


def build_set(main, fat, rules, notes):
    """Rows of Zmst, the markers and tan_m for one edition."""
    zmst, marks, units = [], [], []
    for pec_no, food in enumerate(main.ordered(), start=1):
        groups = food_groups(rules, food)
        ref_value, ref_mark = published_value(food.cells[REFUSE_ID], f"{food.code} {REFUSE_ID}", notes)
        row = [str(pec_no), food.code, food.name, food.find_no, food.remarks, str(groups["D_S"]),
               str(groups["syou_cd"]), str(groups["tou_cd"]), str(groups["zin_cd"]),
               number_text(ref_value, 0), "0", "0"]
        food_marks = []
        if ref_mark:
            food_marks.append(("Ref", ref_mark))
        for n, (text, mark) in zip(NUTRIENTS, nutrient_cells(food, fat.foods.get(food.code), notes)):
            row.append(text)
            if mark:
                food_marks.append((n.col, mark))
        zmst.append(row)
        marks.append((pec_no, food.code, food_marks))
        units.append([food.code, str(pec_no), "1", "g", "1", "1"])
        units.append([food.code, str(pec_no), "2", "kg", "2", "1000"])
    return zmst, marks, units


def colname_rows():
    rows = []
    for no, n in enumerate(NUTRIENTS, 1):
        fmt = "0" if n.digits == 0 else "0." + "0" * n.digits
        rows.append([str(no), n.col, n.name, n.pname1, n.pname2, n.pname3, n.unit, fmt,
                     str(n.digits), str(n.visible)])
    return rows


COLNAME_HEAD = ["No", "Col", "Name", "PName1", "PName2", "PName3", "PTanni", "Format", "Digit", "Visible"]
TAN_HEAD = ["Z_Code", "PecNo", "tan_cd", "tan", "jun", "jyuuryou"]


def group_tables():
    bun, jun = [], 0
    for dai_cd, dai_name, subs in FOOD_GROUPS:
        for i, syou_name in enumerate(subs, 1):
            jun += 1
            bun.append([str(jun), str(dai_cd), dai_name, str(dai_cd * 100 + i), syou_name])
    tou = [[str(j), str(cd), n, n2] for j, (cd, n, n2) in enumerate(DIABETES_GROUPS, 1)]
    zin = [[str(j), str(cd), n, n2, n3] for j, (cd, n, n2, n3) in enumerate(KIDNEY_GROUPS, 1)]
    return bun, tou, zin


def write_csv(path, head, rows):
    buf = io.StringIO()
    writer = csv.writer(buf, lineterminator="\n", quoting=csv.QUOTE_MINIMAL)
    writer.writerow(head)
    writer.writerows(rows)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(buf.getvalue())


def source_path(source_dir, key):
    name, digest = SOURCES[key]
    path = os.path.join(source_dir, name)
    if not os.path.isfile(path):
        raise ConversionError(f"source file missing: {path}")
    with open(path, "rb") as f:
        actual = hashlib.sha256(f.read()).hexdigest()
    return path, actual == digest


def convert(source_dir, out_dir, rules_dir, log):
    notes = Notes()
    rules = load_all_rules(rules_dir)
    tables = {}
    for key in ("main2020", "main2023", "fatty"):
        path, known = source_path(source_dir, key)
        if not known:
            log(f"note: {os.path.basename(path)} differs from the version these files were made from")
        book = Workbook(path)
        # Only the fatty-acid values are taken from the fatty-acid table, not its names.
        tables[key] = read_table(book, main_table_sheets(book), notes if key != "fatty" else Notes())
    main20, main23, fat = tables["main2020"], tables["main2023"], tables["fatty"]
    # The catalogue's units must be those of the unit rows (the fatty-acid table gives the totals
    # in g and arachidonic acid, EPA and DHA in mg, as the catalogue has them: no conversion).
    for n in NUTRIENTS:
        for table in ((fat,) if n.source == "fat" else (main20, main23)):
            if table.units.get(n.ident) != n.unit:
                raise ConversionError(f"{n.ident}: the unit row gives {table.units.get(n.ident)!r}, "
                                      f"the catalogue {n.unit}")
    if len(main20.foods) != FOODS_2020 or len(main23.foods) != FOODS_2023:
        raise ConversionError(f"food counts {len(main20.foods)} / {len(main23.foods)}, "
                              f"expected {FOODS_2020} / {FOODS_2023}")
    check_overrides(rules, (main20, main23))

    colnames = colname_rows()
    zmst, marks, units = build_set(main20, fat, rules, notes)
    d = os.path.join(out_dir, "2020")
    write_csv(os.path.join(d, "Zmst.csv"), ZMST_HEAD, zmst)
    write_csv(os.path.join(d, "ZmstMark.csv"), ["PecNo", "Col", "Mark"],
              [[str(p), c, m] for p, _code, fm in marks for c, m in fm])
    write_csv(os.path.join(d, "tan_m.csv"), TAN_HEAD, units)
    write_csv(os.path.join(d, "ColName.csv"), COLNAME_HEAD, colnames)
    bun, tou, zin = group_tables()
    write_csv(os.path.join(d, "bun_m.csv"), ["jun", "dai_cd", "dai_name", "syou_cd", "syou_name"], bun)
    write_csv(os.path.join(d, "tounyou_m.csv"), ["jun", "tou_cd", "name", "name2"], tou)
    write_csv(os.path.join(d, "zin_m.csv"), ["jun", "zin_cd", "name", "name2", "name3"], zin)

    zmst2, marks2, units2 = build_set(main23, fat, rules, notes)
    d = os.path.join(out_dir, "2023")
    write_csv(os.path.join(d, "Zmst2.csv"), ZMST_HEAD, zmst2)
    write_csv(os.path.join(d, "ZmstMark2.csv"), ["Code", "Col", "Mark"],
              [[code, c, m] for _p, code, fm in marks2 for c, m in fm])
    write_csv(os.path.join(d, "tan_m2.csv"), TAN_HEAD, units2)
    write_csv(os.path.join(d, "ColName2.csv"), COLNAME_HEAD, colnames)

    missing_fat = [f.code for f in main20.ordered() if f.code not in fat.foods]
    missing_fat23 = [f.code for f in main23.ordered() if f.code not in fat.foods]
    log(f"2020: {len(zmst)} foods, {sum(len(m) for *_x, m in marks)} markers; "
        f"{len(missing_fat)} foods not in the fatty-acid table")
    log(f"2023: {len(zmst2)} foods ({len(set(main23.foods) - set(main20.foods))} new), "
        f"{sum(len(m) for *_x, m in marks2)} markers; {len(missing_fat23)} foods not in the fatty-acid table")
    for item in dict.fromkeys(notes.items):  # the same cell may be met for both editions
        log("note: " + item)


OUTPUTS = [os.path.join("2020", n) for n in ("Zmst.csv", "ZmstMark.csv", "tan_m.csv", "ColName.csv",
                                              "bun_m.csv", "tounyou_m.csv", "zin_m.csv")] + \
          [os.path.join("2023", n) for n in ("Zmst2.csv", "ZmstMark2.csv", "tan_m2.csv", "ColName2.csv")]


def compare(fresh_dir, ref_dir):
    """Differences between the freshly converted files and the committed ones, as text lines."""
    problems = []
    for rel in OUTPUTS:
        fresh, ref = os.path.join(fresh_dir, rel), os.path.join(ref_dir, rel)
        if not os.path.isfile(ref):
            problems.append(f"{rel}: not in {ref_dir}")
            continue
        with open(fresh, "rb") as f:
            a = f.read()
        with open(ref, "rb") as f:
            b = f.read()
        if a == b:
            continue
        la, lb = a.decode("utf-8", "replace").split("\n"), b.decode("utf-8", "replace").split("\n")
        first = next((i for i, (x, y) in enumerate(zip(la, lb)) if x != y), min(len(la), len(lb)))
        changed = sum(1 for x, y in zip(la, lb) if x != y) + abs(len(la) - len(lb))
        problems.append(f"{rel}: differs, {changed} line(s); first at line {first + 1}")
        if first < len(lb):
            problems.append(f"    committed: {lb[first][:160]}")
        if first < len(la):
            problems.append(f"    converted: {la[first][:160]}")
    for year in ("2020", "2023"):
        folder = os.path.join(ref_dir, year)
        if os.path.isdir(folder):
            for name in sorted(os.listdir(folder)):
                if os.path.join(year, name) not in OUTPUTS:
                    problems.append(f"{os.path.join(year, name)}: committed but not made by the converter")
    return problems


def main(argv=None):
    parser = argparse.ArgumentParser(description="Convert the MEXT food composition spreadsheets "
                                                 "into the reference CSV files.")
    parser.add_argument("--source", required=True, help="folder with the official .xlsx files")
    parser.add_argument("--out", default=DEFAULT_OUT, help="reference data folder (default: %(default)s)")
    parser.add_argument("--rules", default=DEFAULT_RULES, help="rule folder (default: %(default)s)")
    parser.add_argument("--check", action="store_true",
                        help="convert into a temporary folder and compare with --out byte for byte")
    args = parser.parse_args(argv)
    rules_dir = args.rules

    if not os.path.isdir(args.source):
        print(f"source folder absent: {args.source} (skipped)")
        return EXIT_SKIP
    try:
        if not args.check:
            convert(args.source, args.out, rules_dir, print)
            return 0
        with tempfile.TemporaryDirectory(prefix="food-tables-") as tmp:
            convert(args.source, tmp, rules_dir, lambda _line: None)
            problems = compare(tmp, args.out)
        if problems:
            print(f"reference data differ from a fresh conversion of {args.source}:")
            for line in problems:
                print("  " + line)
            return 1
        print(f"reference data in {args.out} match a fresh conversion ({len(OUTPUTS)} files)")
        return 0
    except (ConversionError, OSError, zipfile.BadZipFile, ET.ParseError) as e:
        print(f"error: {e}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
