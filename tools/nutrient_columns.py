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


def real(number):
    """A constant typed as the nutrient columns are. A bare 0 or 100.0 is an integer or a decimal to
    PostgreSQL, converted again each time a statement over the view is planned; a quoted number cast
    to DOUBLE PRECISION becomes a constant of that type once, when the view is made. SQLite reads it
    as the same REAL."""
    return "CAST('%s' AS DOUBLE PRECISION)" % number


ZERO = real(0)


def nutrient_of_line(col):
    """A nutrient of one calculated line: value per 100 g x net grams per person / 100, a missing
    value or amount counting as 0. The order of the operations is that of every figure shown."""
    return "COALESCE(Z.%s, %s) * COALESCE(C.Syoumi, %s) / %s" % (col, ZERO, ZERO, real(100))
