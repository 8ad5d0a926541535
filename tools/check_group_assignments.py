#!/usr/bin/env python3
"""Check the group assignments of the committed reference data against foods whose groups are known.

Walks every food of data/reference/2020/Zmst.csv and data/reference/2023/Zmst2.csv and compares its
food group (syou_cd), diabetes exchange group (tou_cd) and kidney exchange group (zin_cd) with the
table below wherever an entry names the food. The entries are characteristic foods of every exchange
group and the foods whose groups were once wrong, so that a rule change cannot silently move them.
An entry is a food number, or a food-number prefix with a name pattern (every food it matches, in
both sets); None leaves a column unchecked.

The table must reach every diabetes group and every kidney group that holds foods of the tables,
and every entry must match a food in at least one set (a mistyped entry would check nothing).

Usage: check_group_assignments.py [REFERENCE_DIR]   (default: data/reference of this repository)

Exit codes: 0 all as expected, 1 a difference (each one listed).

Standard library only (Python 3.11).
"""

import csv
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REFERENCE = os.path.join(os.path.dirname(HERE), "data", "reference")

# (codes, name pattern or None, syou_cd, tou_cd, zin_cd, what the food stands for)
EXPECTED = [
    # 表1 (diabetes) / 表1, 表2, 表5 (kidney): cereals, potatoes, starches, beans, carbohydrate-rich vegetables and seeds.
    ("01083", None, 101, 1, 1, "精白米: cereal"),
    ("01026", None, 102, 1, 1, "食パン: bread"),
    ("02017", None, 201, 1, 2, "じゃがいも: potato"),
    ("02034", None, 202, 1, 5, "じゃがいもでん粉: starch, kidney 表5"),
    ("04001", None, 402, 1, 4, "あずき 乾: bean other than soybean"),
    ("04004", None, 402, 1, 4, "こし生あん: unsweetened bean paste stays with the beans"),
    ("06048", None, 601, 1, 3, "西洋かぼちゃ: carbohydrate-rich vegetable"),
    ("05010", None, 501, 1, 2, "日本ぐり: carbohydrate-rich seed"),
    # 表2: fruit; kidney 表5 for juice.
    ("07012", None, 701, 2, 2, "いちご: fruit"),
    ("07148", None, 701, 2, 2, "りんご: fruit"),
    ("07030", None, 702, 2, 5, "みかんストレートジュース: juice, kidney 表5"),
    # 表3: fish, meat, eggs, soybeans, cheese, and protein foods.
    ("10003", None, 1001, 3, 4, "まあじ: fish"),
    ("11130", None, 1101, 3, 4, "ぶたもも 脂身つき: meat"),
    ("12004", None, 1201, 3, 4, "鶏卵: egg"),
    ("04032", None, 401, 3, 4, "木綿豆腐: soybean product"),
    ("13040", None, 1302, 3, 4, "プロセスチーズ: cheese"),
    ("01071", None, 102, 3, 4, "小麦たんぱく 粉末状: wheat protein is a protein food"),
    ("01072", None, 102, 3, 4, "小麦たんぱく 粒状"),
    ("01073", None, 102, 3, 4, "小麦たんぱく ペースト状"),
    ("13048", None, 1302, 3, 4, "カゼイン: milk protein, a protein food"),
    ("10210", None, 1002, 3, 4, "でんぶ: fish protein beside its sugar"),
    ("11", r"(ハム|ソーセージ)類", 1102, 3, 4, "ham and sausage are processed meat, whatever the brackets"),
    ("11303", None, 1102, 3, 4, "ロースハム ゆで: 2020 prints ［ハム類〕"),
    ("11306", None, 1102, 3, 4, "ウインナーソーセージ ゆで: 2020 prints ［ソーセージ類〕"),
    # 表4: milk and milk products other than cheese.
    ("13003", None, 1301, 4, 4, "普通牛乳: milk"),
    ("13", r"　ヨーグルト　", 1302, 4, 4, "every yogurt is a milk product"),
    ("13025", None, 1302, 4, 4, "ヨーグルト 全脂無糖"),
    ("13026", None, 1302, 4, 4, "ヨーグルト 脱脂加糖"),
    ("13027", None, 1302, 4, 4, "ヨーグルト ドリンクタイプ 加糖"),
    ("13053", None, 1302, 4, 4, "ヨーグルト 低脂肪無糖"),
    ("13054", None, 1302, 4, 4, "ヨーグルト 無脂肪無糖"),
    ("13012", None, 1302, 4, 4, "無糖練乳: milk product"),
    # 表5 / 表6 (kidney): fats, fatty seeds and fatty foods.
    ("14006", None, 1401, 5, 6, "調合油: vegetable oil"),
    ("14017", None, 1402, 5, 6, "有塩バター: animal fat"),
    ("05018", None, 501, 5, 2, "ごま: fatty seed"),
    ("07006", None, 701, 5, 2, "アボカド: fatty fruit"),
    ("13014", None, 1302, 5, 6, "クリーム 乳脂肪: cream"),
    ("17042", None, 1704, 5, 6, "マヨネーズ: oil dressing"),
    ("11", r"［ベーコン類］", 1102, 5, 4, "bacon: fatty food, processed meat"),
    ("11", r"脂身　生", 1101, 5, 6, "fat trimmings: fat, not a protein unit"),
    ("11", r"　皮　", 1101, 5, 6, "poultry skin: fat, not a protein unit"),
    ("11112", None, 1101, 5, 6, "くじら 本皮: whale blubber"),
    # 表6 (diabetes) / 表3, 別表1 (kidney): vegetables, mushrooms, algae, こんにゃく.
    ("06061", None, 602, 6, 3, "キャベツ: other vegetable"),
    ("06267", None, 601, 6, 3, "ほうれんそう: green and yellow vegetable"),
    ("06182", None, 601, 6, 3, "赤色トマト: 緑黄色野菜 by designation"),
    ("06093", None, 601, 6, 3, "ししとう 生: 緑黄色野菜 with or without （ししとう類）"),
    ("06094", None, 601, 6, 3, "ししとう 油いため"),
    ("06391", None, 602, 6, 3, "黄色トマト: not on the list of 緑黄色野菜"),
    ("06009", None, 602, 6, 3, "アスパラガス 水煮缶詰: white asparagus"),
    ("06007", None, 601, 6, 3, "アスパラガス 若茎: green asparagus"),
    ("08001", None, 801, 6, 7, "えのきたけ: mushroom"),
    ("09004", None, 901, 6, 7, "焼きのり: alga"),
    ("02003", None, 201, 6, 7, "板こんにゃく"),
    ("16056", None, 1602, 6, 3, "ケール青汁 powder: dried vegetable"),
    # 調味料 (diabetes) / 別表4 and 表5 (kidney).
    ("03003", None, 301, 7, 5, "上白糖: sugar"),
    ("07013", None, 702, 7, 5, "いちごジャム"),
    ("17045", None, 1703, 7, 10, "淡色辛みそ"),
    ("17007", None, 1702, 7, 10, "こいくちしょうゆ"),
    ("17012", None, 1701, 7, 10, "食塩"),
    ("16025", None, 1601, 7, 10, "本みりん"),
    ("17064", None, 1705, 7, 10, "こしょう: spice"),
    ("10448", None, 1002, 7, 5, "桜でんぶ: mostly sugar"),
    # 嗜好食品 (diabetes) / 別表2, 別表3 (kidney): drinks, alcohol, sweets.
    ("16006", None, 1601, 8, 8, "ビール"),
    ("16036", None, 1602, 8, 8, "せん茶"),
    ("13028", None, 1302, 8, 8, "乳酸菌飲料"),
    ("13007", None, 1302, 8, 8, "乳飲料 コーヒー: sweetened milk drink"),
    ("04054", None, 401, 8, 8, "豆乳飲料・麦芽コーヒー: sweetened soy milk drink"),
    ("15038", None, 1501, 8, 9, "練りようかん: confectionery"),
    ("13042", None, 1302, 8, 9, "アイスクリーム"),
    ("13013", None, 1302, 8, 4, "加糖練乳: sweet for diabetes, milk protein for kidney"),
    ("04", r"練りあん|うぐいすあん", 402, 8, 9, "sweetened bean pastes"),
    # 表外 (diabetes) / 別表5 (kidney): prepared foods.
    ("18002", None, 1801, 9, 11, "ぎょうざ: prepared food"),
]

DIABETES_GROUPS = set(range(1, 10))
KIDNEY_GROUPS = set(range(1, 12))  # 12 (治療用特殊食品) holds no food of the tables


def read_set(path):
    with open(path, encoding="utf-8", newline="") as f:
        return [(r["Code"], r["Name"], int(r["syou_cd"]), int(r["tou_cd"]), int(r["zin_cd"])) for r in csv.DictReader(f)]


def main(argv):
    reference = argv[1] if len(argv) > 1 else REFERENCE
    sets = [("2020", os.path.join(reference, "2020", "Zmst.csv")), ("2023", os.path.join(reference, "2023", "Zmst2.csv"))]
    problems = []
    matched = [0] * len(EXPECTED)
    patterns = [re.compile(p) if p else None for _c, p, *_rest in EXPECTED]
    for year, path in sets:
        for code, name, syou, tou, zin in read_set(path):
            for i, (codes, _p, e_syou, e_tou, e_zin, what) in enumerate(EXPECTED):
                if not code.startswith(codes) or (patterns[i] is None and code != codes):
                    continue
                if patterns[i] is not None and not patterns[i].search(name):
                    continue
                matched[i] += 1
                for col, actual, expected in (("syou_cd", syou, e_syou), ("tou_cd", tou, e_tou), ("zin_cd", zin, e_zin)):
                    if expected is not None and actual != expected:
                        problems.append(f"{year} {code} {name}: {col} {actual}, expected {expected} ({what})")
    for i, n in enumerate(matched):
        if n == 0:
            problems.append(f"entry {EXPECTED[i][0]} {EXPECTED[i][1] or ''} ({EXPECTED[i][5]}) matches no food")
    reached_tou = {e[3] for e in EXPECTED}
    reached_zin = {e[4] for e in EXPECTED}
    if DIABETES_GROUPS - reached_tou:
        problems.append(f"no expected food in diabetes groups {sorted(DIABETES_GROUPS - reached_tou)}")
    if KIDNEY_GROUPS - reached_zin:
        problems.append(f"no expected food in kidney groups {sorted(KIDNEY_GROUPS - reached_zin)}")
    if problems:
        print("group assignments differ from the expected ones:")
        for p in problems:
            print("  " + p)
        return 1
    print(f"group assignments as expected ({len(EXPECTED)} entries, {sum(matched)} foods checked in both sets)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
