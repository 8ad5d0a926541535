#pragma once

// Opening a food in the editor and pointing at the cells of its line grid, as a person would.

#include "ui/dishes/TKyoEditRyouri.h"
#include "ui/dishes/TRyLineGrid.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QTest>

// The editor of f, shown and exposed; null when the food cannot be opened.
inline TKyoEditRyouri *openEditor(TKyoRyouriFile *f)
{
    TKyoEditRyouri *e = TKyoEditRyouri::OpenFile(f, nullptr);
    if (e) {
        e->show();
        if (!QTest::qWaitForWindowExposed(e))
            qWarning("the editor is not shown");
    }
    return e;
}

inline QPoint cellCenter(TRyLineGrid *g, int row, int col)
{
    return g->visualRect(g->model()->index(row, col)).center();
}

inline void clickCell(TRyLineGrid *g, int row, int col)
{
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCenter(g, row, col));
    QCoreApplication::processEvents();
}
