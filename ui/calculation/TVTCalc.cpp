/*
 * Builds the tabbed calculation window: a food-group table, plus diabetes and kidney exchange
 * tables when HasExchangeTables allows, each on a page with a print button and a TCalcGrid. The
 * exchange pages also have a day picker. Build creates the table objects, then the pages, then
 * fills each grid from a TCalcSheet; a later change of day or basis refills one grid. Every window
 * is in a file-wide registry that the constructor and destructor keep, and all windows share one
 * PDF opener. Copying and the print button work only for a tab whose table read without error.
 */
#include "ui/calculation/TVTCalc.h"

#include "calculation/TGunPrint.h"
#include "calculation/TTouPrint.h"
#include "calculation/TZinPrint.h"
#include "core/TNutritionPropertys.h"
#include "ui/calculation/TCalcGrid.h"
#include "ui/core/VTMessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A function-local static, so the list exists on first use; the constructor adds each window and
// the destructor removes it.
QList<TVTCalc *> &registry()
{
    static QList<TVTCalc *> all;
    return all;
}

TPDFViewer::Opener &pdfOpener()
{
    // One opener for all windows; setPdfOpener replaces it, and printTab hands it to each
    // TPDFViewer it creates.
    static TPDFViewer::Opener opener;
    return opener;
}

// Indexed by Tab values, which must therefore lie in 0..2; the captions name both the tabs and the
// problem lines that Build collects.
const QString kTabCaptions[3] = {QStringLiteral("群別集計表"), QStringLiteral("糖尿病交換表"), QStringLiteral("腎臓病交換表")};

QPushButton *button(const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setAccessibleName(caption);
    return b;
}

} // namespace

TVTCalc::TVTCalc(QWidget *owner, const TCalcFlags &flags, QWidget *parent)
    : QWidget(parent)
    , Ftype(flags.FileType)
    , Flags(flags)
    , m_owner(owner)
{
    registry().append(this);
    setWindowTitle(QStringLiteral("集計表"));
    // Closing now deletes the window, and the destructor takes it out of the registry.
    setAttribute(Qt::WA_DeleteOnClose);

    m_tabs = new QTabWidget(this);
    m_tabs->setAccessibleName(QStringLiteral("集計表"));
    m_copy = button(QStringLiteral("クリップボードへコピー"), this);
    m_close = button(QStringLiteral("閉じる"), this);
    connect(m_copy, &QPushButton::clicked, this, [this]() { copyTab(); });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_copy);
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);
    resize(1000, 560);
}

TVTCalc::~TVTCalc()
{
    registry().removeAll(this);
}

QList<TVTCalc *> TVTCalc::windows()
{
    // Returns a copy, so a caller may delete windows while looping over the result, as ShowFor
    // does.
    return registry();
}

void TVTCalc::closeWindowsOf(const QObject *owner)
{
    // deleteLater leaves the registry untouched until the event loop runs, so this loop over it is
    // not disturbed.
    for (TVTCalc *w : registry())
        if (w->owner() == owner)
            w->deleteLater();
}

void TVTCalc::setPdfOpener(TPDFViewer::Opener opener)
{
    pdfOpener() = std::move(opener);
}

std::unique_ptr<TTouPrint> TVTCalc::CreateTouPrint() const
{
    return std::make_unique<TTouPrint>(Flags);
}

std::unique_ptr<TZinPrint> TVTCalc::CreateZinPrint() const
{
    return std::make_unique<TZinPrint>(Flags);
}

bool TVTCalc::HasExchangeTables() const
{
    // Every file type but the two cook types gets the exchange tables; a subclass may narrow this.
    return Ftype != TCalcFlags::ftCook && Ftype != TCalcFlags::ftKyoCook;
}

bool TVTCalc::Build()
{
    // Gathers one line per table that failed, each prefixed with its tab caption.
    m_problems.clear();
    m_gun = std::make_unique<TGunPrint>(Flags);
    if (!m_gun->ok())
        m_problems.append(kTabCaptions[tbGroups] + QStringLiteral(": ") + m_gun->lastError());
    m_tabs->addTab(makePage(tbGroups), kTabCaptions[tbGroups]);
    if (HasExchangeTables()) {
        // The exchange tables must exist before their pages are made, because makePage sets the
        // day picker's range from DaysCnt.
        m_tou = CreateTouPrint();
        if (!m_tou->ok())
            m_problems.append(kTabCaptions[tbDiabetes] + QStringLiteral(": ") + m_tou->lastError());
        m_zin = CreateZinPrint();
        if (!m_zin->ok())
            m_problems.append(kTabCaptions[tbKidney] + QStringLiteral(": ") + m_zin->lastError());
        m_tabs->addTab(makePage(tbDiabetes), kTabCaptions[tbDiabetes]);
        m_tabs->addTab(makePage(tbKidney), kTabCaptions[tbKidney]);
        m_basis->addItem(TZinPrint::energyBasisText());
        m_basis->addItem(TZinPrint::proteinBasisText());
        m_basis->setCurrentIndex(0);
        // Connected only after the items are added and the index is set, so filling the combo does
        // not call DataTypeChg during Build.
        connect(m_basis, &QComboBox::currentIndexChanged, this, [this](int i) { basisChanged(i); });
    }
    // A tab whose page was not made has no grid and is skipped.
    for (Tab t : {tbGroups, tbDiabetes, tbKidney})
        if (m_grids[t])
            fill(t);
    m_tabs->setCurrentIndex(0);
    // True only when every table read; the pages and grids exist either way.
    return m_problems.isEmpty();
}

QWidget *TVTCalc::makePage(Tab tab)
{
    auto *page = new QWidget(m_tabs);
    m_pages[tab] = page;
    auto *bar = new QHBoxLayout;
    if (tab != tbGroups) {
        auto *caption = new QLabel(QStringLiteral("日付"), page);
        m_days[tab] = new QSpinBox(page);
        m_days[tab]->setAccessibleName(QStringLiteral("日付"));
        caption->setBuddy(m_days[tab]);
        const TExchangePrint *table = tab == tbDiabetes ? static_cast<const TExchangePrint *>(m_tou.get()) : m_zin.get();
        // Days count from 1, and the range keeps at least one entry when a table has no days.
        m_days[tab]->setRange(1, qMax(1, table->DaysCnt()));
        m_dates[tab] = new QLabel(page);
        m_dates[tab]->setMinimumWidth(120);
        connect(m_days[tab], &QSpinBox::valueChanged, this, [this, tab]() { dayChanged(tab); });
        bar->addWidget(caption);
        bar->addWidget(m_days[tab]);
        bar->addWidget(m_dates[tab]);
    }
    // Only the kidney tab gets the basis combo and the label that fill sets from the table's
    // HeaderRight.
    if (tab == tbKidney) {
        auto *caption = new QLabel(QStringLiteral("交換単位"), page);
        m_basis = new QComboBox(page);
        m_basis->setAccessibleName(QStringLiteral("交換単位"));
        caption->setBuddy(m_basis);
        m_basisLabel = new QLabel(page);
        m_basisLabel->setAccessibleName(QStringLiteral("交換単位"));
        bar->addSpacing(16);
        bar->addWidget(caption);
        bar->addWidget(m_basis);
        bar->addStretch();
        bar->addWidget(m_basisLabel);
        bar->addSpacing(16);
    } else {
        bar->addStretch();
    }
    m_print[tab] = button(QStringLiteral("印刷"), page);
    connect(m_print[tab], &QPushButton::clicked, this, [this, tab]() { printTab(tab); });
    bar->addWidget(m_print[tab]);

    auto *grid = new TCalcGrid(page);
    grid->setAccessibleName(kTabCaptions[tab]);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    // Row height is the font height plus 6 pixels.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    m_grids[tab] = grid;
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(bar);
    layout->addWidget(grid, 1);
    return page;
}

bool TVTCalc::tableOk(Tab tab) const
{
    switch (tab) {
    case tbGroups:
        return m_gun && m_gun->ok();
    case tbDiabetes:
        return m_tou && m_tou->ok();
    case tbKidney:
        return m_zin && m_zin->ok();
    }
    return false;
}

TCalcSheet TVTCalc::Sheet(Tab tab) const
{
    const TNutritionPropertys *catalogue = TNutritionPropertys::instance();
    if (tab == tbGroups)
        return m_gun && catalogue ? TCalcSheet::Groups(*m_gun, *catalogue) : TCalcSheet();
    const TExchangePrint *table = tab == tbDiabetes ? static_cast<const TExchangePrint *>(m_tou.get()) : m_zin.get();
    if (!table)
        return TCalcSheet();
    // A table that was not read whole shows its heading only.
    const int day = tableOk(tab) && m_days[tab] ? m_days[tab]->value() - 1 : -1;
    return TCalcSheet::Exchange(*table, day, DishCaption());
}

QString TVTCalc::FitHeading(const QString &heading, const QFontMetrics &metrics, int room)
{
    QStringList shown;
    for (const QString &line : heading.split(u'\n')) {
        // A line that fits is kept whole; each longer line is split or shortened on its own, so a
        // two-line heading can come back with up to four lines.
        if (metrics.horizontalAdvance(line) <= room) {
            shown.append(line);
            continue;
        }
        // Two lines as even as can be, preferring a break after "・" or a blank.
        int best = -1;
        int bestWidth = 0;
        bool bestAtMark = false;
        for (int i = 1; i < line.size(); ++i) {
            // Never breaks between the halves of a surrogate pair.
            if (line.at(i).isLowSurrogate())
                continue;
            // A split is scored by its wider half, and a split whose wider half exceeds room is
            // dropped.
            const int width = qMax(metrics.horizontalAdvance(line.left(i)), metrics.horizontalAdvance(line.mid(i)));
            if (width > room)
                continue;
            const bool atMark = line.at(i - 1) == u'・' || line.at(i - 1).isSpace();
            // A break after "・" or a blank beats any other that fits; among breaks of the same
            // kind the smaller wider half wins, so halves of 40 and 60 after "・" beat 50 and 50
            // elsewhere.
            if (best < 0 || (atMark && !bestAtMark) || (atMark == bestAtMark && width < bestWidth)) {
                best = i;
                bestWidth = width;
                bestAtMark = atMark;
            }
        }
        if (best > 0)
            shown << line.left(best).trimmed() << line.mid(best).trimmed();
        else
            shown.append(metrics.elidedText(line, Qt::ElideRight, room));
    }
    return shown.join(u'\n');
}

void TVTCalc::fill(Tab tab)
{
    TCalcGrid *grid = m_grids[tab];
    TCalcSheet sheet = Sheet(tab);
    // A groups table that failed to read keeps only its header rows, which leaves a grid of
    // headings with no rows.
    if (tab == tbGroups && !tableOk(tab))
        sheet.Cells = sheet.Cells.mid(0, TCalcSheet::HeaderRows);
    grid->clear();
    grid->setColumnCount(sheet.ColCount());
    grid->setRowCount(qMax(0, sheet.RowCount() - TCalcSheet::HeaderRows));
    // The two header rows are the fixed heading of the grid.
    QStringList headings;
    for (int c = 0; c < sheet.ColCount(); ++c) {
        const QString second = sheet.Cell(1, c);
        // For example, "エネルギー" over "kcal" becomes the two-line heading "エネルギー\nkcal"; an empty
        // second-row cell leaves one line.
        headings.append(second.isEmpty() ? sheet.Cell(0, c) : sheet.Cell(0, c) + u'\n' + second);
    }
    grid->setHorizontalHeaderLabels(headings);
    const int last = sheet.RowCount() - 1;
    for (int r = TCalcSheet::HeaderRows; r < sheet.RowCount(); ++r) {
        for (int c = 0; c < sheet.ColCount(); ++c) {
            QString text = sheet.Cell(r, c);
            // A major group's name is shown on its first row only.
            if (tab == tbGroups && c == 0 && r > TCalcSheet::HeaderRows && text == sheet.Cell(r - 1, 0))
                text.clear();
            auto *item = new QTableWidgetItem(text);
            // An empty cell in a figure column is left-aligned like text.
            const bool number = sheet.Numeric.value(c) && !text.isEmpty();
            item->setTextAlignment(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
            if (c == 0)
                item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
            // The sheet's last row is drawn in bold.
            if (r == last) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            grid->setItem(r - TCalcSheet::HeaderRows, c, item);
        }
    }
    grid->resizeColumnsToContents();
    // A long group description would make its column as wide as the text: figure columns keep a
    // figure's width, and a heading wider than that is broken over a further line or, failing
    // that, shortened with "…"; the whole heading shows as a tip. Names keep to a width that
    // leaves room for figures beside them; a longer name shows whole as a tip.
    const QFontMetrics cellMetrics = grid->fontMetrics();
    // Each width is a text advance plus 16 pixels: a figure column is first widened to at least
    // unitWidth, then capped at figureWidth, and a name column is capped at thirty of the
    // character 0x3042.
    const int figureWidth = cellMetrics.horizontalAdvance(QStringLiteral("00000.00")) + 16;
    const int unitWidth = cellMetrics.horizontalAdvance(QStringLiteral("000.0")) + 16;
    const int nameWidth = cellMetrics.horizontalAdvance(QString(30, QChar(0x3042))) + 16;
    const QFontMetrics headMetrics = grid->horizontalHeader()->fontMetrics();
    for (int c = 0; c < sheet.ColCount(); ++c) {
        const bool figures = sheet.Numeric.value(c);
        // Figure columns of one even width at least, so that the columns of units line up.
        if (figures && grid->columnWidth(c) < unitWidth)
            grid->setColumnWidth(c, unitWidth);
        const int limit = figures ? figureWidth : nameWidth;
        // A column within its limit keeps its width from resizeColumnsToContents and its full
        // heading.
        if (grid->columnWidth(c) <= limit)
            continue;
        grid->setColumnWidth(c, limit);
        // Only name cells get a tip; a figure column is narrowed without one.
        if (!figures)
            for (int r = 0; r < grid->rowCount(); ++r)
                if (QTableWidgetItem *item = grid->item(r, c))
                    item->setToolTip(item->text());
        // The heading must fit 8 pixels inside the capped column width.
        const QString shown = FitHeading(headings.at(c), headMetrics, limit - 8);
        if (shown != headings.at(c)) {
            grid->horizontalHeaderItem(c)->setText(shown);
            grid->horizontalHeaderItem(c)->setToolTip(headings.at(c));
        }
    }
    // An edition without a meal column hides column 0 of the exchange grids, and that column still
    // counts among the fixed names below.
    if (tab != tbGroups && !ShowsMealColumn())
        grid->setColumnHidden(0, true);
    // The names before the first figure stay in sight while the figures scroll sideways.
    int names = 0;
    // Numeric values false, false, true give two fixed columns; a sheet with no figure column
    // fixes all of its columns.
    while (names < sheet.ColCount() && !sheet.Numeric.value(names))
        ++names;
    grid->setFrozenColumnCount(names);
    if (tab == tbKidney && m_basisLabel && m_zin)
        m_basisLabel->setText(m_zin->CFlag().HeaderRight);
    if (m_dates[tab]) {
        const TExchangePrint *table = tab == tbDiabetes ? static_cast<const TExchangePrint *>(m_tou.get()) : m_zin.get();
        const int day = m_days[tab]->value() - 1;
        // The day index is the spin value minus one; with no table, or past the last day, the date
        // label is blank.
        m_dates[tab]->setText(table && day < table->DaysCnt() ? TExchangePrint::DayText(table->Data().at(day)) : QString());
    }
    // The print button is the only way into printTab, so printing is offered just for a table that
    // read.
    m_print[tab]->setEnabled(tableOk(tab));
}

void TVTCalc::dayChanged(Tab tab)
{
    // A new day rebuilds the whole grid from a fresh sheet.
    fill(tab);
}

void TVTCalc::basisChanged(int index)
{
    if (!m_zin)
        return;
    // The index follows the order Build added the items: 0 energy, 1 protein. A failed reload
    // leaves the grid showing its heading only with print disabled, and then a warning appears.
    m_zin->DataTypeChg(index);
    fill(tbKidney);
    if (!m_zin->ok())
        VTMessageBox::warning(QStringLiteral("腎臓病交換表のデータを読み込めませんでした。\r") + m_zin->lastError(),
                              VTMessageBox::OK, VTCommon::mrOK, this);
}

TVTCalc::Tab TVTCalc::currentTab() const
{
    QWidget *front = m_tabs->currentWidget();
    for (Tab t : {tbGroups, tbDiabetes, tbKidney})
        if (m_pages[t] && m_pages[t] == front)
            return t;
    // Falls back to the groups tab when no page matches.
    return tbGroups;
}

QString TVTCalc::CopyText() const
{
    const Tab tab = currentTab();
    if (!tableOk(tab))
        return QString();
    // The groups table copies from column 0; the exchange tables start at ExchangeCopyFirstColumn,
    // which lets an edition leave out column 0.
    return Sheet(tab).ClipboardText(tab == tbGroups ? 0 : ExchangeCopyFirstColumn());
}

void TVTCalc::copyTab()
{
    const QString text = CopyText();
    // CopyText gives empty text for a table that did not read, and the clipboard is left unchanged
    // then.
    if (text.isEmpty()) {
        VTMessageBox::warning(QStringLiteral("この表はデータを読み込めなかったため、コピーできません。"), VTMessageBox::OK,
                              VTCommon::mrOK, this);
        return;
    }
    QApplication::clipboard()->setText(text);
}

void TVTCalc::printTab(Tab tab)
{
    std::unique_ptr<TVSKPdf> doc;
    QString error;
    switch (tab) {
    case tbGroups:
        // The groups and diabetes tables print with psA3tate, the kidney table with psA3yoko.
        doc = m_gun->PrintMain(psA3tate);
        error = m_gun->lastError();
        break;
    case tbDiabetes:
        doc = m_tou->PrintMain(psA3tate);
        error = m_tou->lastError();
        break;
    case tbKidney:
        doc = m_zin->PrintMain(psA3yoko);
        error = m_zin->lastError();
        break;
    }
    // A null document means printing failed, and the table's lastError goes into the message.
    if (!doc) {
        VTMessageBox::warning(QStringLiteral("印刷できませんでした。\r") + error, VTMessageBox::OK, VTCommon::mrOK, this);
        return;
    }
    // Show fills error when the printed file cannot be opened.
    if (!TPDFViewer(pdfOpener()).Show(*doc, &error))
        VTMessageBox::warning(QStringLiteral("印刷したファイルを開けませんでした。\r") + error, VTMessageBox::OK,
                              VTCommon::mrOK, this);
}

void TVTCalc::closeEvent(QCloseEvent *event)
{
    // Closed is set before the base handler runs; once the close is accepted, WA_DeleteOnClose
    // deletes the window.
    Closed = true;
    QWidget::closeEvent(event);
}
