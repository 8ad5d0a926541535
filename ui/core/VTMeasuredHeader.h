#pragma once

#include <QFont>
#include <QHeaderView>

// A header whose plain headings are measured once per text, font, style and sort arrow for the whole
// program. A header measures every heading (shaping its text) each time its geometry is worked out
// again, several times while a window opens, and the program's lists and grids show the same headings
// in every window.
class VTMeasuredHeader : public QHeaderView
{
public:
    using QHeaderView::QHeaderView;

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    // The font and style part of the keys, and the font and style it was made for. A font given to
    // the view reaches the header's viewport, which measures again, before the header itself hears of
    // it: the font is compared on each measure, not followed through change events.
    mutable QString m_look;
    mutable QFont m_lookFont;
    mutable const QStyle *m_lookStyle = nullptr;
};
