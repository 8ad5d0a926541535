"""The 61 nutrient columns as core/NutrientColumns.h lists them, for the scripts that generate view SQL."""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent


def nutrient_columns():
    text = (ROOT / "core" / "NutrientColumns.h").read_text(encoding="utf-8")
    body = text[text.index("static const QStringList cols"):text.index("return cols;")]
    cols = re.findall(r'QStringLiteral\("([A-Za-z0-9]+)"\)', body)
    if len(cols) != 61 or len(set(cols)) != 61:
        sys.exit("expected 61 distinct nutrient columns, found %d" % len(cols))
    return cols
