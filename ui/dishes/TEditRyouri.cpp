/*
 * An editor window for one dish document (TRyouriFile). A name field and a servings field sit
 * above tabs holding the ingredient grid (a TRyLineGrid over a TRyLineTable) and a memo, with
 * command buttons at the side. Codes typed into the grid are resolved through a TFindZaiLite
 * pop-up placed over the current cell. A unit combo box is laid over the unit cell, and a
 * TZaiFinder window adds several foods at once. Edits set Edit, which closeEvent checks before
 * offering to save. resetFor prepares the window for another document, and m_generation turns
 * timer callbacks queued for the previous document into no-ops.
 */
#include "ui/dishes/TEditRyouri.h"

#include "core/TVortana.h"
#include "core/VTCommon.h"
#include "core/VTConnection.h"
#include "dishes/TRyLineTable.h"
#include "dishes/TRyouriFile.h"
#include "documents/TVTFiles.h"
#include "ingredients/TComboZmst.h"
#include "ui/core/VTCaption.h"
#include "ui/core/VTMessageBox.h"
#include "ui/dishes/TFindZaiLite.h"
#include "ui/dishes/TRyLineGrid.h"
#include "ui/core/TKyoMainFrm.h"
#include "ui/ingredients/TTanEdit.h"
#include "ui/ingredients/TZaiFinder.h"

#include <QAction>
#include <QCloseEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QSqlDatabase database()
{
    TVortana *app = TVortana::instance();
    // Without an application object or a read-write connection, this is an invalid default
    // QSqlDatabase.
    return app && app->RWCon() ? app->RWCon()->db() : QSqlDatabase();
}

QLabel *caption(const QString &text, QWidget *buddy, QWidget *parent)
{
    // The buddy lets the caption's mnemonic move focus to the field, and the field takes the
    // caption as its accessible name.
    auto *l = new VTCaptionLabel(text, parent);
    l->setBuddy(buddy);
    buddy->setAccessibleName(text);
    return l;
}

} // namespace

TEditRyouri::TEditRyouri(TRyouriFile *file, QWidget *parent)
    : QWidget(parent), RyFile(file)
{
    setObjectName(QStringLiteral("EditRyouri"));
    setAttribute(Qt::WA_DeleteOnClose);
    const QSqlDatabase db = database();
    QString err;
    m_foods = TComboZmst::shared(db, &err);
    // On failure a default-constructed TComboZmst is put in its place, so m_foods is never null
    // after this.
    if (!m_foods) {
        // An empty list: numbers typed into the grid are still resolved by the database.
        qWarning("the lookup list cannot be read: %s", qPrintable(err));
        m_foods = std::make_shared<TComboZmst>();
    }
    // Without a file the table is opened for file code 0.
    m_lines = new TRyLineTable(db, file ? file->FileCode() : 0, this);

    auto *main = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    main->addLayout(left, 1);

    m_fieldRow = new QHBoxLayout;
    RyNameEdit = new QLineEdit(this);
    RyNameEdit->setObjectName(QStringLiteral("RyName"));
    RyNameEdit->setMaxLength(20);
    NinzuEdit = new QLineEdit(this);
    NinzuEdit->setObjectName(QStringLiteral("Ninzu"));
    // Three characters allow at most 999 servings.
    NinzuEdit->setMaxLength(3);
    NinzuEdit->setAlignment(Qt::AlignRight);
    NinzuEdit->setFixedWidth(50);
    NinzuEdit->setValidator(wholeNumberValidator());
    m_fieldRow->addWidget(caption(QStringLiteral("食品名"), RyNameEdit, this));
    m_fieldRow->addWidget(RyNameEdit, 1);
    m_fieldRow->addWidget(caption(QStringLiteral("食分"), NinzuEdit, this));
    m_fieldRow->addWidget(NinzuEdit);
    left->addLayout(m_fieldRow);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto *zaiPage = new QWidget;
    auto *zaiLayout = new QVBoxLayout(zaiPage);
    zaiLayout->setContentsMargins(2, 2, 2, 2);
    ZaiGrid = new TRyLineGrid(zaiPage);
    // The model must be set before the widths below, because columns exist only once the view has
    // a model.
    ZaiGrid->setModel(m_lines);
    setDefaultColumnWidths();
    zaiLayout->addWidget(ZaiGrid, 1);
    m_totalsRow = new QHBoxLayout;
    zaiLayout->addLayout(m_totalsRow);
    PageControl->addTab(zaiPage, QStringLiteral("材料"));
    // The memo's editor and the unit drop-down are made when first needed: most openings use neither.
    m_memoPage = new QWidget;
    PageControl->addTab(m_memoPage, QStringLiteral("メモ"));
    left->addWidget(PageControl, 1);

    m_buttons = new QVBoxLayout;
    main->addLayout(m_buttons);
    SaveBtn = addButton(QStringLiteral("保存"), "SaveBtn");
    CloseBtn = addButton(QStringLiteral("閉じる"), "CloseBtn");
    m_buttons->addSpacing(12);
    FinderBtn = addButton(QStringLiteral("材料検索"), "FinderBtn");
    // The button never takes focus, but its F3 shortcut still works while focus is in the window.
    FinderBtn->setShortcut(QKeySequence(Qt::Key_F3));
    DeleteBtn = addButton(QStringLiteral("削除"), "DeleteBtn");
    DeleteBtn->setToolTip(QStringLiteral("材料削除"));
    UpBtn = addButton(QStringLiteral("↑"), "UpBtn");
    UpBtn->setAccessibleName(QStringLiteral("上へ"));
    UpBtn->setToolTip(QStringLiteral("上へ (Alt+↑)"));
    DownBtn = addButton(QStringLiteral("↓"), "DownBtn");
    DownBtn->setAccessibleName(QStringLiteral("下へ"));
    DownBtn->setToolTip(QStringLiteral("下へ (Alt+↓)"));
    m_buttons->addStretch(1);

    // The pop-up gets a plain pointer; m_foods keeps the list alive for as long as the editor
    // exists.
    ZaiLookUp = new TFindZaiLite(m_foods.get(), db, this);

    connect(SaveBtn, &QPushButton::clicked, this, [this]() { SaveExecute(); });
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(DeleteBtn, &QPushButton::clicked, this, &TEditRyouri::DeleteLine);
    connect(UpBtn, &QPushButton::clicked, this, &TEditRyouri::MoveLineUp);
    connect(DownBtn, &QPushButton::clicked, this, &TEditRyouri::MoveLineDown);
    connect(FinderBtn, &QPushButton::clicked, this, [this]() { openIngredientFinder(); });
    // Only textEdited, which fires on typing: the setText calls in LoadFileData and
    // followDocumentName leave Edit unchanged.
    connect(RyNameEdit, &QLineEdit::textEdited, this, [this]() { Edit = true; });
    connect(NinzuEdit, &QLineEdit::textEdited, this, [this]() { Edit = true; });
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        // The memo's editor is built on the first switch to the memo tab.
        if (PageControl->widget(index) == m_memoPage)
            memoEdit();
    });
    // Every change to the lines marks the document as changed and calls the linesChanged hook.
    connect(m_lines, &TRyLineTable::linesEdited, this, [this]() {
        Edit = true;
        linesChanged();
    });
    connect(ZaiGrid, &TRyLineGrid::currentChanged, this, &TEditRyouri::currentCellChanged);
    ZaiGrid->codeCommitted = [this](int row, const QString &text) { codeCommitted(row, text); };
    connect(ZaiGrid, &TRyLineGrid::codeTyped, this, [this](const QString &text) {
        // Each change to the typed code filters the pop-up; an emptied cell leaves the pop-up as
        // it is.
        if (!text.isEmpty())
            ZaiLookUp->CodeZaiFilter(text, 0);
    });
    connect(ZaiGrid, &TRyLineGrid::enterPressed, this, &TEditRyouri::enterPressed);
    connect(ZaiGrid, &TRyLineGrid::escapePressed, this, &TEditRyouri::escapePressed);
    connect(ZaiGrid, &TRyLineGrid::deleteRequested, this, &TEditRyouri::DeleteLine);
    connect(ZaiGrid, &TRyLineGrid::moveUpRequested, this, &TEditRyouri::MoveLineUp);
    connect(ZaiGrid, &TRyLineGrid::moveDownRequested, this, &TEditRyouri::MoveLineDown);
    connect(ZaiGrid, &TRyLineGrid::rowDragged, this, &TEditRyouri::rowDragged);
    // Scrolling moves the current cell, so the pop-up is placed again to stay over it.
    connect(ZaiGrid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this]() { placeLookUp(); });
    connect(ZaiGrid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this]() { placeLookUp(); });
    connect(ZaiLookUp, &TFindZaiLite::foodChosen, this, [this](int pecNo) { AddZai(pecNo); });
    connect(ZaiLookUp, &TFindZaiLite::escaped, this, [this]() {
        ZaiLookUp->hide();
        ZaiGrid->setFocus();
    });
    // The filter sends focus back to the name field when the grid is entered in a blank document
    // (see eventFilter).
    ZaiGrid->installEventFilter(this);

    if (RyFile)
        setWindowTitle(RyFile->EditWindowCaption());
    watchLibrary();
    resize(900, 560);
}

void TEditRyouri::setDefaultColumnWidths()
{
    ZaiGrid->setColumnWidth(TRyLineTable::ColMark, 16);
    ZaiGrid->setColumnWidth(TRyLineTable::ColCode, 80);
    ZaiGrid->setColumnWidth(TRyLineTable::ColName, 260);
    ZaiGrid->setColumnWidth(TRyLineTable::ColNet, 80);
    ZaiGrid->setColumnWidth(TRyLineTable::ColPrepare, 80);
    ZaiGrid->setColumnWidth(TRyLineTable::ColUnit, 90);
    ZaiGrid->setColumnWidth(TRyLineTable::ColRatio, 80);
}

void TEditRyouri::watchLibrary()
{
    // The previous connection is dropped first, so a reused editor follows only its current
    // document's library.
    disconnect(m_followName);
    m_library = RyFile ? RyFile->FileSystem() : nullptr;
    // A rename in the library (or in the set menu) reaches the caption, the window menu and an
    // unchanged name field.
    if (m_library)
        m_followName = connect(m_library, &TVTFiles::refreshRequested, this, [this]() { followDocumentName(); });
}

bool TEditRyouri::onCurrentLookupList() const
{
    QString err;
    // True only while the process-wide shared list is still the object this editor holds.
    return TComboZmst::shared(database(), &err) == m_foods;
}

void TEditRyouri::resetFor(TRyouriFile *file)
{
    // Timer callbacks queued for the previous document carry the old number and do nothing when
    // they run.
    ++m_generation;
    RyFile = file;
    BCode.clear();
    SctPecNo = 0;
    TanList = TTanniList();
    // The reused window starts unchanged and does not offer to save on close.
    Edit = false;
    ZaiFinder = nullptr;
    m_unitFilling = false;
    m_closing = false;
    m_documentGone = false;
    m_memo.clear();
    m_shownName.clear();
    m_lines->clearFor(file ? file->FileCode() : 0);

    RyNameEdit->clear();
    NinzuEdit->clear();
    NinzuEdit->setValidator(wholeNumberValidator());
    // A memo never opened is saved as stored, untouched by a text box: the box goes with the document.
    if (MemoEdit) {
        // The layout goes with the editor because a widget accepts a new layout only when it has
        // none; memoEdit builds both again.
        delete m_memoPage->layout();
        delete MemoEdit;
        MemoEdit = nullptr;
    }
    PageControl->setCurrentIndex(0);
    setMemoTabText(true);
    if (TanniBox) {
        TanniBox->hide();
        TanniBox->clear();
    }
    ZaiLookUp->hide();
    // The pop-up's BCode is reset to 0 for the new document.
    ZaiLookUp->BCode = 0;
    setDefaultColumnWidths();
    ZaiGrid->scrollToTop();
    ZaiGrid->horizontalScrollBar()->setValue(0);

    if (RyFile)
        setWindowTitle(RyFile->EditWindowCaption());
    watchLibrary();
    // Set again, as in the constructor, so the reused window is deleted when it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    // Only a top-level window has its state and size reset.
    if (isWindow()) {
        setWindowState(Qt::WindowNoState);
        resize(900, 560);
    }
}

TEditRyouri::~TEditRyouri()
{
    // The finder closes with its editor; it must not call back into a half-destroyed one.
    if (ZaiFinder)
        disconnect(ZaiFinder, nullptr, this, nullptr);
    if (RyFile) {
        // The file's link to this editor is cleared before the file is closed.
        RyFile->EditData = nullptr;
        RyFile->Close();
    }
}

QPushButton *TEditRyouri::addButton(const QString &text, const char *objectName)
{
    auto *b = new VTCommandButton(text, this);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setAccessibleName(text);
    // Clicking a button leaves the focus in the grid or field where the user was typing.
    b->setFocusPolicy(Qt::NoFocus);
    m_buttons->addWidget(b);
    return b;
}

QPlainTextEdit *TEditRyouri::memoEdit()
{
    if (!MemoEdit) {
        auto *layout = new QVBoxLayout(m_memoPage);
        layout->setContentsMargins(0, 0, 0, 0);
        MemoEdit = new QPlainTextEdit(m_memoPage);
        MemoEdit->setObjectName(QStringLiteral("Memo"));
        MemoEdit->setAccessibleName(QStringLiteral("メモ"));
        MemoEdit->setPlainText(m_memo);
        layout->addWidget(MemoEdit);
        // Connected after the text is filled in, so loading the stored memo does not count as an
        // edit.
        connect(MemoEdit, &QPlainTextEdit::textChanged, this, &TEditRyouri::memoChanged);
    }
    return MemoEdit;
}

QString TEditRyouri::memoText() const
{
    // Until the editor is built, the text from the last load is returned unchanged.
    return MemoEdit ? MemoEdit->toPlainText() : m_memo;
}

QComboBox *TEditRyouri::unitBox()
{
    if (!TanniBox) {
        // A child of the grid's viewport, so the viewport coordinates from visualRect place it
        // directly over the cell.
        TanniBox = new QComboBox(ZaiGrid->viewport());
        TanniBox->setObjectName(QStringLiteral("TanniBox"));
        TanniBox->setAccessibleName(QStringLiteral("単位"));
        TanniBox->hide();
        TanniBox->installEventFilter(this);
        // activated fires only on the user's choice, not when the box is refilled by code.
        connect(TanniBox, &QComboBox::activated, this, &TEditRyouri::unitChosen);
    }
    return TanniBox;
}

TRyData &TEditRyouri::DataRecord()
{
    return m_lines->lines();
}

void TEditRyouri::LoadFileData()
{
    if (!RyFile)
        return;
    m_lines->linesReset();
    m_shownName = RyFile->FileName();
    RyNameEdit->setText(m_shownName);
    const QString servings = QString::number(RyFile->Servings());
    // A stored servings count of 0 shows as "1"; 4 shows as "4".
    NinzuEdit->setText(servings == QStringLiteral("0") ? QStringLiteral("1") : servings);
    m_memo = RyFile->Memo();
    if (MemoEdit) {
        // The blocker keeps memoChanged, and with it Edit, from reacting to the refill.
        const QSignalBlocker block(MemoEdit);
        MemoEdit->setPlainText(m_memo);
    }
    setMemoTabText(m_memo.isEmpty());
    selectCell(0, TRyLineTable::ColCode);
    linesChanged();
    // Cleared only after every field and the grid have been filled, so the loaded state counts as
    // unchanged.
    Edit = false;
    const QList<int> missing = m_lines->unitMissingRows();
    if (!missing.isEmpty()) {
        QStringList names;
        // Each such line is listed by its code and name, one line of the message each.
        for (int r : missing)
            names.append(m_lines->line(r)->ZaiCode + u' ' + m_lines->line(r)->Name);
        // Shown after the window is up: a line whose unit is gone keeps its amounts and unit code, and
        // counts no grams until a unit is chosen.
        QTimer::singleShot(0, this, [this, names, gen = m_generation]() {
            // A reset to another document in the meantime drops the warning.
            if (gen != m_generation)
                return;
            VTMessageBox::warning(QStringLiteral("単位が登録されていない材料があります。\r単位を選び直してください。\r\r") + names.join(u'\r'),
                                  VTMessageBox::OK, VTCommon::mrOK, this);
        });
    }
}

// Does nothing in this class; it runs after each load and after each edit of the lines.
void TEditRyouri::linesChanged() {}

void TEditRyouri::memoChanged()
{
    Edit = true;
    setMemoTabText(MemoEdit->toPlainText().isEmpty());
}

void TEditRyouri::setMemoTabText(bool empty)
{
    // The tab bar measures its tabs again on every new text, even the same one.
    const QString text = empty ? QStringLiteral("メモ") : QStringLiteral("メモ*");
    // Tab 1 is the memo page, which is added second in the constructor.
    if (PageControl->tabText(1) != text)
        PageControl->setTabText(1, text);
}

void TEditRyouri::selectCell(int row, int column)
{
    // The row is bounded to 0..newRow(): with newRow() 3, row 10 becomes 3 and row -1 becomes 0.
    ZaiGrid->setCurrentIndex(m_lines->index(qBound(0, row, m_lines->newRow()), column));
}

void TEditRyouri::loadUnits(int row)
{
    const RyDataRecord *l = m_lines->line(row);
    if (!l) {
        TanList = TTanniList();
        return;
    }
    // The same food's units are not read again while the list still holds them.
    if (TanList.PecNo == l->PecNo && !TanList.Items.isEmpty())
        return;
    QString err;
    // A failed read leaves an empty list, and the error text is dropped.
    if (!TTanniList::Load(database(), l->PecNo, &TanList, &err))
        TanList = TTanniList();
}

void TEditRyouri::placeLookUp()
{
    if (!ZaiLookUp->isVisible())
        return;
    const QModelIndex idx = ZaiGrid->currentIndex();
    if (idx.isValid())
        ZaiLookUp->MoveLookUp(ZaiGrid->cellRect(idx, this));
}

void TEditRyouri::currentCellChanged(const QModelIndex &current, const QModelIndex &previous)
{
    Q_UNUSED(previous);
    if (!current.isValid())
        return;
    const int row = current.row();
    const int col = current.column();
    m_lines->setCurrentRow(row);
    const RyDataRecord *l = m_lines->line(row);
    // The unit box belongs to the unit cell only and is hidden as soon as another column becomes
    // current.
    if (col != TRyLineTable::ColUnit && TanniBox)
        TanniBox->hide();
    // The mark column, and any column from ColName on when the row has no line yet, send the
    // selection back to the code cell.
    if ((col >= TRyLineTable::ColName && !l) || col == TRyLineTable::ColMark) {
        // Deferred with a zero timer instead of changing the current cell from inside its own
        // change notification.
        QTimer::singleShot(0, this, [this, row, gen = m_generation]() {
            if (gen == m_generation)
                selectCell(row, TRyLineTable::ColCode);
        });
        return;
    }
    // The food's units are read when its unit cell is opened, not on every move through the grid.
    if (col == TRyLineTable::ColCode) {
        BCode = l ? l->ZaiCode : QString();
        // A row without a line opens the pop-up at food number 1.
        ZaiLookUp->ShowLookUp(l ? l->PecNo : 1, ZaiGrid->cellRect(current, this));
    } else {
        ZaiLookUp->hide();
    }
    if (col == TRyLineTable::ColUnit && l)
        QTimer::singleShot(0, this, [this, row, gen = m_generation]() {
            if (gen == m_generation)
                showUnitBox(row);
        });
}

void TEditRyouri::codeCommitted(int row, const QString &text)
{
    const RyDataRecord *l = m_lines->line(row);
    if (text.isEmpty()) {
        // An existing line keeps its food; the new row stays empty.
        if (l)
            ZaiLookUp->PecNoZaiFilter(l->PecNo);
        return;
    }
    int pecNo = 0;
    // A code that differs from the one shown is looked up. An unchanged code takes the pop-up's
    // current food when the user moved it away from the line's food. A pecNo of 0 changes nothing.
    if (text != BCode)
        pecNo = ZaiLookUp->CodeZaiFilter(text, 0);
    else if (l && ZaiLookUp->currentPecNo() != l->PecNo)
        pecNo = ZaiLookUp->currentPecNo();
    // Only a found food that differs from the line's current food is put in.
    if (pecNo > 0 && (!l || l->PecNo != pecNo)) {
        if (!m_lines->putFood(row, pecNo))
            return;
        ZaiLookUp->BCode = pecNo;
    }
    // After a successful put, or when the line already existed, the shown code and the unit list
    // follow the line's food.
    if (const RyDataRecord *now = m_lines->line(row)) {
        BCode = now->ZaiCode;
        loadUnits(row);
    }
}

void TEditRyouri::AddZai(int pecNo)
{
    QModelIndex idx = ZaiGrid->currentIndex();
    int row = idx.isValid() ? idx.row() : m_lines->newRow();
    // The typed text gives way to the chosen food.
    ZaiGrid->cancelEditing();
    // SctPecNo holds the food while putFood runs and is cleared once the put succeeds.
    SctPecNo = pecNo;
    if (!m_lines->putFood(row, pecNo))
        return;
    SctPecNo = 0;
    ZaiLookUp->BCode = pecNo;
    BCode = m_lines->line(row)->ZaiCode;
    loadUnits(row);
    ZaiGrid->setFocus();
    selectCell(row, TRyLineTable::ColNet);
}

void TEditRyouri::enterPressed()
{
    const QModelIndex idx = ZaiGrid->currentIndex();
    if (!idx.isValid())
        return;
    const int row = idx.row();
    switch (idx.column()) {
    case TRyLineTable::ColCode:
        // When the pop-up shows a food and no cell editor is open, Enter puts that food into the
        // row, unless the row already holds it.
        if (!ZaiGrid->isEditing() && ZaiLookUp->isVisible() && ZaiLookUp->currentPecNo() > 0) {
            const RyDataRecord *l = m_lines->line(row);
            if (!l || l->PecNo != ZaiLookUp->currentPecNo())
                AddZai(ZaiLookUp->currentPecNo());
        }
        // Moves on only when the row has a line; an empty new row keeps its code cell.
        if (m_lines->line(row))
            selectCell(row, TRyLineTable::ColNet);
        break;
    case TRyLineTable::ColName:
        selectCell(row, TRyLineTable::ColNet);
        break;
    case TRyLineTable::ColNet:
        selectCell(row, TRyLineTable::ColPrepare);
        break;
    case TRyLineTable::ColPrepare:
        selectCell(row, TRyLineTable::ColUnit);
        break;
    default:
        // The unit column and any other column go to the next row's code cell; selectCell bounds
        // the row to the new row.
        selectCell(row + 1, TRyLineTable::ColCode);
        break;
    }
}

void TEditRyouri::escapePressed()
{
    const QModelIndex idx = ZaiGrid->currentIndex();
    if (!idx.isValid() || idx.column() != TRyLineTable::ColCode)
        return;
    const RyDataRecord *l = m_lines->line(idx.row());
    // When a food is shown and the row has a line, Escape brings the pop-up back to that line's
    // food instead of hiding it.
    if (!BCode.isEmpty() && l) {
        ZaiLookUp->PecNoZaiFilter(l->PecNo);
        return;
    }
    ZaiLookUp->hide();
}

void TEditRyouri::showUnitBox(int row)
{
    const RyDataRecord *l = m_lines->line(row);
    const QModelIndex idx = ZaiGrid->currentIndex();
    // The call is deferred, so the current cell may have moved or the line may have gone in the
    // meantime.
    if (!l || !idx.isValid() || idx.row() != row || idx.column() != TRyLineTable::ColUnit)
        return;
    loadUnits(row);
    unitBox();
    // The flag makes unitChosen ignore anything the box reports while it is being filled.
    m_unitFilling = true;
    TanniBox->clear();
    for (const TanniRecord &u : TanList.Items)
        TanniBox->addItem(u.Name, u.Code);
    // The last entry, with data 0, is the add-a-unit entry, which unitChosen recognises by its
    // index.
    TanniBox->addItem(QStringLiteral("新規追加"), 0);
    // A line whose unit is missing shows no selection (-1), so any choice is a real change.
    TanniBox->setCurrentIndex(l->UnitMissing ? -1 : TanList.GetTanniIncex(l->Tanni));
    m_unitFilling = false;
    TanniBox->setGeometry(ZaiGrid->visualRect(idx));
    TanniBox->show();
    TanniBox->setFocus();
}

void TEditRyouri::unitChosen(int index)
{
    if (m_unitFilling)
        return;
    const int row = ZaiGrid->currentIndex().row();
    const RyDataRecord *l = m_lines->line(row);
    if (!l)
        return;
    // The last entry runs the add-unit dialog, reads the units again and selects the new unit, or
    // index 0 when nothing was stored.
    if (index == TanniBox->count() - 1) {
        int tanCd = 0;
        const bool stored = addNewUnit(l->PecNo, &tanCd);
        // Emptied so that loadUnits reads the list again instead of keeping the cached copy for
        // the same food.
        TanList = TTanniList();
        loadUnits(row);
        m_unitFilling = true;
        TanniBox->clear();
        for (const TanniRecord &u : TanList.Items)
            TanniBox->addItem(u.Name, u.Code);
        TanniBox->addItem(QStringLiteral("新規追加"), 0);
        TanniBox->setCurrentIndex(stored ? TanList.GetTanniIncex(tanCd) : 0);
        m_unitFilling = false;
        index = TanniBox->currentIndex();
    }
    // Rejects -1 and the add entry, whose index equals Count(): after a cancelled dialog on a food
    // with no units, index 0 is the add entry and nothing is set.
    if (index < 0 || index >= TanList.Count())
        return;
    if (!m_lines->setUnit(row, TanList.Items.at(index)))
        showFailure(m_lines->lastError());
}

void TEditRyouri::rowDragged(int from, int to)
{
    if (!m_lines->moveLine(from, to))
        return;
    // When the dragged row was current, the selection follows it, bounded to the last line:
    // dragging current row 2 to 5 with 4 lines selects row 3. Otherwise the current row stays
    // selected.
    selectCell(m_lines->currentRow() == from ? qBound(0, to, m_lines->lineCount() - 1) : m_lines->currentRow(), TRyLineTable::ColCode);
}

void TEditRyouri::DeleteLine()
{
    // Ignored while a cell editor is open.
    if (ZaiGrid->isEditing())
        return;
    const QModelIndex idx = ZaiGrid->currentIndex();
    const int row = idx.isValid() ? idx.row() : -1;
    // The table's rule decides; -1 stands for no current cell.
    if (!TRyLineTable::canRemove(row, m_lines->lineCount()))
        return;
    ZaiLookUp->hide();
    if (!m_lines->removeLine(row))
        return;
    // The row that follows takes the removed row's place; selectCell bounds it to the new row.
    selectCell(row, TRyLineTable::ColCode);
}

void TEditRyouri::MoveLineUp()
{
    // Pending cell text is stored in its row before the row moves.
    ZaiGrid->commitPending();
    const QModelIndex idx = ZaiGrid->currentIndex();
    const int row = idx.isValid() ? idx.row() : -1;
    if (!TRyLineTable::canMoveUp(row, m_lines->lineCount()) || !m_lines->moveLine(row, row - 1))
        return;
    selectCell(row - 1, idx.column());
    ZaiLookUp->PecNoZaiFilter(m_lines->line(row - 1)->PecNo);
}

void TEditRyouri::MoveLineDown()
{
    ZaiGrid->commitPending();
    const QModelIndex idx = ZaiGrid->currentIndex();
    const int row = idx.isValid() ? idx.row() : -1;
    if (!TRyLineTable::canMoveDown(row, m_lines->lineCount()) || !m_lines->moveLine(row, row + 1))
        return;
    selectCell(row + 1, idx.column());
}

TZaiFinder *TEditRyouri::zaiFinder() const
{
    return ZaiFinder.data();
}

void TEditRyouri::ZaiFinderClose()
{
    ZaiFinder = nullptr;
}

void TEditRyouri::openIngredientFinder()
{
    if (ZaiFinder) {
        // Inside a window area the finder sits in a QMdiSubWindow frame, and that frame is what
        // gets shown and raised.
        QWidget *w = ZaiFinder->parentWidget() && ZaiFinder->parentWidget()->inherits("QMdiSubWindow") ? ZaiFinder->parentWidget()
                                                                                                       : ZaiFinder.data();
        w->show();
        w->raise();
        return;
    }
    ZaiFinder = new TZaiFinder(this);
    connect(ZaiFinder, &TZaiFinder::foodsChosen, this, &TEditRyouri::AddZaiList);
    connect(ZaiFinder, &TZaiFinder::finderClosed, this, &TEditRyouri::ZaiFinderClose);
    // When a TKyoMainFrm exists, the finder is not shown here.
    if (!TKyoMainFrm::instance())
        ZaiFinder->show();
}

void TEditRyouri::AddZaiList(const QList<int> &pecNos)
{
    if (pecNos.isEmpty())
        return;
    ZaiGrid->commitPending();
    const QModelIndex idx = ZaiGrid->currentIndex();
    // Foods go in at the current row, or at the new row when no cell is current.
    const int row = idx.isValid() ? idx.row() : m_lines->newRow();
    if (m_lines->insertFoods(row, pecNos) < 0) {
        showFailure(m_lines->lastError());
        return;
    }
    // The current row's food has changed, so the cached unit list is dropped.
    TanList = TTanniList();
    selectCell(m_lines->newRow(), TRyLineTable::ColCode);
    // The foods come from the finder window, so the editor is brought forward again.
    activateWindow();
    ZaiGrid->setFocus();
}

bool TEditRyouri::addNewUnit(int pecNo, int *tanCd)
{
    return TTanEdit::AddNewUnit(pecNo, this, tanCd);
}

void TEditRyouri::showFailure(const QString &text)
{
    VTMessageBox::error(text, VTMessageBox::OK, VTCommon::mrOK, this);
}

bool TEditRyouri::refuse(const QString &text, QWidget *focus)
{
    VTMessageBox::information(text, VTMessageBox::OK, VTCommon::mrOK, this);
    if (focus)
        focus->setFocus();
    // Always false, so Validate can return the refusal directly.
    return false;
}

bool TEditRyouri::Validate()
{
    // Checks run in order (name, servings present, whole number, at least 1, ValidateMore, at
    // least one line); the first failure shows its message and moves focus to its field.
    if (RyNameEdit->text().trimmed().isEmpty())
        return refuse(nameMissingText(), RyNameEdit);
    const QString servings = NinzuEdit->text().trimmed();
    if (servings.isEmpty())
        return refuse(QStringLiteral("人数を入力してください。"), NinzuEdit);
    // A whole number only: "1a" or "1.5" would pass a looser check and then fail to store.
    bool ok = false;
    // " 12 " trims to 12; "1a" and "1.5" fail toInt; "0" passes toInt but fails the check below.
    const int n = servings.toInt(&ok);
    if (!ok)
        return refuse(QStringLiteral("人数に数値を入力してください。"), NinzuEdit);
    if (n < 1)
        return refuse(QStringLiteral("人数に1人以上の数値を入力してください。"), NinzuEdit);
    if (!ValidateMore())
        return false;
    if (m_lines->lineCount() == 0)
        return refuse(QStringLiteral("材料が一件も入力されていません。"), ZaiGrid);
    return true;
}

QString TEditRyouri::saveQuestion() const
{
    return QStringLiteral("保存します。よろしいですか？");
}

QString TEditRyouri::changedByOthersQuestion(const QString &name)
{
    // The name is quoted, and "\r" becomes a line break in the message box.
    return QStringLiteral("\"") + name + QStringLiteral("\"は開いた後に他の利用者が変更しています。\r上書きして保存しますか？");
}

QString TEditRyouri::closeQuestion() const
{
    return QStringLiteral("編集中の内容は保存されていません。\r保存して終了しますか?");
}

bool TEditRyouri::storeDocument()
{
    const QString oldName = RyFile->FileName();
    const QString oldMemo = RyFile->Memo();
    // Name and memo are put into the file before SaveLines; if SaveLines fails they are put back,
    // so the file keeps its previous values.
    RyFile->AssignName(RyNameEdit->text().trimmed());
    RyFile->setMemo(memoText());
    if (!RyFile->SaveLines(m_lines->lines(), NinzuEdit->text().trimmed())) {
        RyFile->AssignName(oldName);
        RyFile->setMemo(oldMemo);
        return false;
    }
    return true;
}

bool TEditRyouri::SaveWithoutAsking()
{
    if (!RyFile)
        return false;
    // An open cell edit is stored first, so it takes part in the checks and the save.
    ZaiGrid->commitPending();
    if (!Validate() || !CheckDocumentRules())
        return false;
    bool stored = storeDocument();
    // Only a failure caused by another user's change is retried, only once, and only after Yes.
    if (!stored && RyFile->ChangedByOthers()) {
        // No keeps the other program's version as it is stored; the edits stay in the window.
        if (VTMessageBox::confirmation(changedByOthersQuestion(RyFile->FileName()), VTMessageBox::YesNo, VTCommon::mrNo, this)
            != VTCommon::mrYes)
            return false;
        RyFile->OverwriteOthers();
        stored = storeDocument();
    }
    if (!stored) {
        showFailure(QStringLiteral("保存できませんでした。\r") + RyFile->lastError());
        return false;
    }
    Edit = false;
    // The saved name becomes the shown one, so followDocumentName does not treat it as a rename.
    m_shownName = RyFile->FileName();
    updateCaption();
    return true;
}

void TEditRyouri::updateCaption()
{
    if (!RyFile)
        return;
    const QString caption = RyFile->EditWindowCaption();
    setWindowTitle(caption);
    // Inside a window area the frame's title is set as well.
    if (auto *sub = parentWidget(); sub && sub->inherits("QMdiSubWindow"))
        sub->setWindowTitle(caption);
}

void TEditRyouri::followDocumentName()
{
    // Nothing happens when the document's name still matches the one shown.
    if (!RyFile || RyFile->FileName() == m_shownName)
        return;
    // A name the person has not touched follows the document; a typed one stays for the next save.
    if (RyNameEdit->text().trimmed() == m_shownName)
        RyNameEdit->setText(RyFile->FileName());
    m_shownName = RyFile->FileName();
    updateCaption();
}

bool TEditRyouri::SaveExecute()
{
    ZaiGrid->commitPending();
    // Yes is the default button.
    if (VTMessageBox::confirmation(saveQuestion(), VTMessageBox::YesNo, VTCommon::mrYes, this) != VTCommon::mrYes)
        return false;
    return SaveWithoutAsking();
}

void TEditRyouri::documentDestroyed()
{
    m_documentGone = true;
    // With RyFile null, closeEvent and the destructor leave the gone document alone.
    RyFile = nullptr;
}

void TEditRyouri::closeEvent(QCloseEvent *event)
{
    ZaiGrid->commitPending();
    // The question is asked only for an unsaved edit of a document that still exists, and not
    // during a close already under way. Cancel, or Yes with a failed save, keeps the window open;
    // No closes and drops the edits.
    if (Edit && !m_closing && !m_documentGone) {
        const int r = VTMessageBox::confirmation(closeQuestion(), VTMessageBox::YesNoCancel, VTCommon::mrYes, this);
        if (r == VTCommon::mrCancel || (r == VTCommon::mrYes && !SaveWithoutAsking())) {
            event->ignore();
            return;
        }
    }
    // A second close request during this one does not ask again.
    m_closing = true;
    Edit = false;
    ZaiLookUp->hide();
    if (ZaiFinder) {
        // The finder's signals are cut before it closes, so its finderClosed does not come back
        // into a closing editor.
        disconnect(ZaiFinder, nullptr, this, nullptr);
        ZaiFinder->close();
    }
    const bool documentGone = m_documentGone;
    if (RyFile) {
        // RyFile is cleared after Close, so the destructor does not close the file a second time.
        RyFile->EditData = nullptr;
        RyFile->Close();
        RyFile = nullptr;
    }
    event->accept();
    closeAccepted(documentGone);
}

void TEditRyouri::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the pop-up over the current cell when the window is resized; moveEvent does the same
    // when it moves.
    placeLookUp();
}

void TEditRyouri::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    placeLookUp();
}

bool TEditRyouri::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TanniBox && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Enter applies the entry shown, hides the box and moves to the next row's code cell;
        // returning true keeps the key from going on to the combo box.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            unitChosen(TanniBox->currentIndex());
            TanniBox->hide();
            ZaiGrid->setFocus();
            selectCell(ZaiGrid->currentIndex().row() + 1, TRyLineTable::ColCode);
            return true;
        }
    }
    // Losing focus hides the box, except while its own drop-down list is open.
    if (watched == TanniBox && event->type() == QEvent::FocusOut && !TanniBox->view()->isVisible())
        TanniBox->hide();
    // When the user enters the grid of a blank document (no name, no lines), focus goes on to the
    // name field; a plain setFocus() call uses OtherFocusReason and is left alone.
    if (watched == ZaiGrid && event->type() == QEvent::FocusIn && RyNameEdit->text().isEmpty() && m_lines->lineCount() == 0
        && static_cast<QFocusEvent *>(event)->reason() != Qt::OtherFocusReason)
        QTimer::singleShot(0, RyNameEdit, [this]() { RyNameEdit->setFocus(); });
    // Every watched event still goes on to its object.
    return QWidget::eventFilter(watched, event);
}
