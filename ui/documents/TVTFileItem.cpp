/*
 * Builds the entry of a library window's tree or list. An entry keeps its document's code under
 * Qt::UserRole in column 0 and holds no pointer to the document. QTreeWidget sorts entries with
 * operator<, which compares the sort column's texts through compareTexts. When those texts are
 * equal, the order falls back to the name and then to the code, so equal keys always sort the same
 * way.
 */
#include "ui/documents/TVTFileItem.h"

#include "core/VTCommon.h"

#include <QCollator>
#include <QLocale>
#include <QTreeWidget>

#include <cmath>

namespace {

const QCollator &nameCollator()
{
    // The collator is built once, from the system locale and without regard to case, and then
    // shared by every comparison.
    static const QCollator collator = [] {
        QCollator c(QLocale::system());
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

// Numbers are compared as they would read rendered with two decimals.
bool numberOf(const QString &text, double *value)
{
    // Only texts that pass NumericCheck are parsed, and they are read in the C locale. "2.344"
    // rounds to 2.34, so it compares equal to "2.34" and the names then decide the order.
    if (!VTCommon::NumericCheck(text))
        return false;
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = std::round(v * 100.0) / 100.0;
    return true;
}

} // namespace

TVTFileItem::TVTFileItem(int code)
    : QTreeWidgetItem(QTreeWidgetItem::UserType)
{
    setData(0, Qt::UserRole, code);
}

int TVTFileItem::code() const
{
    return data(0, Qt::UserRole).toInt();
}

int TVTFileItem::compareTexts(int column, const QString &a, const QString &b)
{
    // The name column is never compared as numbers, so names "10" and "9" sort by collation.
    if (column > 0) {
        double x = 0, y = 0;
        if (numberOf(a, &x) && numberOf(b, &y))
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    return nameCollator().compare(a, b);
}

bool TVTFileItem::operator<(const QTreeWidgetItem &other) const
{
    // With no tree, or with sortColumn -1 (no sort), column 0 is used.
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    const int c = compareTexts(column < 0 ? 0 : column, text(column < 0 ? 0 : column), other.text(column < 0 ? 0 : column));
    if (c != 0)
        return c < 0;
    // Equal keys keep a stable, repeatable order: by name, then by code.
    const int byName = nameCollator().compare(text(0), other.text(0));
    if (byName != 0)
        return byName < 0;
    // The code is the last tie-break, so two entries with the same name still have a fixed order.
    return code() < other.data(0, Qt::UserRole).toInt();
}
