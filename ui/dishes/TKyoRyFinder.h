#pragma once

#include "ui/dishes/TRyFinder.h"

#include <QRect>

class TKyoRyouriFiles;

// "食品検索": the food finder of a set menu editor, captioned after its editor, placed beside it.
class TKyoRyFinder : public TRyFinder
{
    Q_OBJECT
public:
    TKyoRyFinder(TKyoRyouriFiles *foods, QWidget *owner);

    // Where the finder goes for an editor at owner: 300 above it (not above the top) and 400 to the
    // right, moved left so that it stays within areaWidth.
    static QPoint placeBeside(const QRect &owner, int finderWidth, int areaWidth);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_placed = false;
};
