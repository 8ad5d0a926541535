/*
 * Edits one food of the ingredient master. The constructor builds the header fields, a scrolled
 * grid with one input and one marker per nutrient catalogue entry plus the two ratios, and the
 * unit page, then fills the combos and loads the stored food. Leaving an input normalizes its text
 * through CodeExit or ValueExit, and Enter moves to the next field. m_edited records the person's
 * changes, while m_loading keeps programmatic combo selection from setting it. Save checks the
 * inputs in screen order and hands a TZaiFood built by ReadFields to TZaiStore; Reset shows the
 * standard values and keeps their markers in m_resetMarks until the next save.
 */
#include "ui/ingredients/TFrmZaiEdit.h"

#include "core/NutrientColumns.h"
#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"
#include "core/VTMessages.h"
#include "ingredients/GroupLists.h"
#include "ingredients/TZaiFood.h"
#include "ingredients/TZaiStore.h"
#include "ui/core/TKyoMainFrm.h"
#include "ui/core/VTMessageBox.h"
#include "ui/documents/VTNameKeyFilter.h"
#include "ui/ingredients/TZaiUnitPage.h"
#include "ui/ingredients/VTNumberKeyFilter.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Each column group of the nutrient grid holds this many rows before the next group starts to its
// right.
constexpr int RowsPerColumn = 16;

// Falls back to a default QSqlDatabase when there is no application or read-only connection;
// queries on it fail to run, so reads then find nothing.
QSqlDatabase readDb()
{
    TVortana *app = TVortana::instance();
    return app && app->ROCon() ? app->ROCon()->db() : QSqlDatabase();
}

// Ratios are shown as whole numbers: 12.4 shows as 12, 12.6 as 13.
QString ratioText(double v)
{
    return QString::number(qRound(v));
}

} // namespace

TFrmZaiEdit::TFrmZaiEdit(int pecNo, QWidget *parent)
    : QWidget(parent)
    , m_pecNo(pecNo > 0 ? pecNo : 0)
{
    setObjectName(QStringLiteral("FrmZaiEdit"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("材料編集"));
    auto *layout = new QVBoxLayout(this);

    auto *head = new QGridLayout;
    // Each field sits right of its caption, in grid columns col*2 and col*2+1, and gets this
    // window as event filter, so Enter moves on and leaving the field normalizes its text.
    auto addField = [this, head](int row, int col, const QString &caption, QWidget *field) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(field);
        field->setAccessibleName(caption);
        field->installEventFilter(this);
        head->addWidget(label, row, col * 2);
        head->addWidget(field, row, col * 2 + 1);
    };
    EdtCode = new QLineEdit(this);
    EdtCode->setObjectName(QStringLiteral("EdtCode"));
    EdtCode->setMaxLength(5);
    EdtCode->setMaximumWidth(90);
    // With input methods off, every character arrives as a key press that the key filter installed
    // next can judge.
    EdtCode->setAttribute(Qt::WA_InputMethodEnabled, false);
    EdtCode->installEventFilter(new VTNumberKeyFilter(false, EdtCode));
    EdtName = new QLineEdit(this);
    EdtName->setObjectName(QStringLiteral("EdtName"));
    EdtName->installEventFilter(new VTNameKeyFilter(EdtName));
    CmbGun = new QComboBox(this);
    CmbGun->setObjectName(QStringLiteral("CmbGun"));
    CmbTou = new QComboBox(this);
    CmbTou->setObjectName(QStringLiteral("CmbTou"));
    CmbZin = new QComboBox(this);
    CmbZin->setObjectName(QStringLiteral("CmbZin"));
    CmbDS = new QComboBox(this);
    CmbDS->setObjectName(QStringLiteral("CmbDS"));
    addField(0, 0, QStringLiteral("食品番号"), EdtCode);
    addField(0, 1, QStringLiteral("材料名"), EdtName);
    addField(1, 0, QStringLiteral("食品群"), CmbGun);
    addField(1, 1, QStringLiteral("糖尿病交換表"), CmbTou);
    addField(2, 0, QStringLiteral("腎臓病交換表"), CmbZin);
    addField(2, 1, QStringLiteral("区分"), CmbDS);
    head->setColumnStretch(3, 1);
    layout->addLayout(head);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setAccessibleName(QStringLiteral("栄養値入力"));
    auto *scroll = new QScrollArea(PageControl1);
    scroll->setWidgetResizable(true);
    auto *nutrients = new QWidget(scroll);
    BuildNutrientPage(nutrients);
    scroll->setWidget(nutrients);
    PageControl1->addTab(scroll, QStringLiteral("栄養値入力"));
    m_units = new TZaiUnitPage(PageControl1);
    PageControl1->addTab(m_units, QStringLiteral("その他"));
    layout->addWidget(PageControl1, 1);

    auto *buttons = new QHBoxLayout;
    BtnReset = new QPushButton(QStringLiteral("初期値に戻す"), this);
    BtnReset->setObjectName(QStringLiteral("BtnReset"));
    BtnSave = new QPushButton(QStringLiteral("保 存"), this);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    BtnClose = new QPushButton(QStringLiteral("閉じる"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    for (QPushButton *b : {BtnReset, BtnSave, BtnClose})
        b->setAccessibleName(b->text().remove(u' '));
    buttons->addWidget(BtnReset);
    buttons->addStretch(1);
    buttons->addWidget(BtnSave);
    buttons->addWidget(BtnClose);
    layout->addLayout(buttons);

    // The combos must be filled before LoadData, because ShowFood selects entries by their
    // position in these same lists.
    FillCombos();
    connect(BtnSave, &QPushButton::clicked, this, &TFrmZaiEdit::SaveClicked);
    connect(BtnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(BtnReset, &QPushButton::clicked, this, &TFrmZaiEdit::ResetClicked);
    for (QLineEdit *e : {EdtCode, EdtName})
        connect(e, &QLineEdit::textEdited, this, [this]() { SetEdited(); });
    // Selection changes made while filling or loading come with m_loading set and do not count as
    // edits; textEdited fires only for typed changes, so the line edits need no such guard.
    for (QComboBox *c : {CmbGun, CmbTou, CmbZin, CmbDS})
        connect(c, &QComboBox::currentIndexChanged, this, [this]() {
            if (!m_loading)
                SetEdited();
        });
    connect(m_units, &TZaiUnitPage::changed, this, [this]() { SetEdited(); });

    // LoadData ends by clearing m_edited, so any change signal raised while the stored food is
    // shown does not count as an edit.
    LoadData();
    if (TKyoMainFrm *frame = TKyoMainFrm::instance()) {
        QMdiSubWindow *sub = frame->addChildWindow(this, windowTitle());
        sub->resize(qMin(1060, frame->mdiArea()->width() - 20), qMin(640, frame->mdiArea()->height() - 20));
    }
}

void TFrmZaiEdit::BuildNutrientPage(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    int n = 0;
    // Each group of RowsPerColumn entries takes five grid columns: caption, input, unit, marker
    // and a 12-pixel gap. The 17th entry (n = 16) lands at column 5, row 0.
    auto place = [&](const QString &caption, QLineEdit *edit, const QString &unit, QLabel *mark) {
        const int col = (n / RowsPerColumn) * 5;
        const int row = n % RowsPerColumn;
        auto *label = new QLabel(caption, page);
        label->setBuddy(edit);
        grid->addWidget(label, row, col);
        grid->addWidget(edit, row, col + 1);
        grid->addWidget(new QLabel(unit, page), row, col + 2);
        if (mark)
            grid->addWidget(mark, row, col + 3);
        grid->setColumnMinimumWidth(col + 4, 12);
        ++n;
    };
    // The input takes decimals only when asked, and is appended to m_valueOrder, which therefore
    // lists the catalogue inputs in catalogue order followed by the two ratios.
    auto makeInput = [this, page](const QString &name, const QString &accessible, bool decimals) {
        auto *e = new QLineEdit(page);
        e->setObjectName(name);
        e->setAccessibleName(accessible);
        e->setAlignment(Qt::AlignRight);
        e->setFixedWidth(72);
        e->setAttribute(Qt::WA_InputMethodEnabled, false);
        e->installEventFilter(new VTNumberKeyFilter(decimals, e));
        e->installEventFilter(this);
        connect(e, &QLineEdit::textEdited, this, [this]() { SetEdited(); });
        m_valueOrder.append(e);
        return e;
    };
    if (const TNutritionPropertys *cat = TNutritionPropertys::instance()) {
        for (int i = 0; i < cat->Count(); ++i) {
            const NutritionProperty *p = cat->Get(i);
            const QString caption = p->PName1 + p->PName2;
            QLineEdit *e = makeInput(QStringLiteral("Edt") + p->FieldName, caption.isEmpty() ? p->Name : caption, p->Digit > 0);
            // A new input starts with the entry's Format text, the same text ValueExit falls back
            // to for unreadable input.
            e->setText(p->Format);
            auto *mark = new QLabel(page);
            mark->setObjectName(QStringLiteral("Mark") + p->FieldName);
            // The published marker goes with the published value: editing the value removes it.
            connect(e, &QLineEdit::textEdited, mark, &QLabel::clear);
            // A retyped value also leaves the markers kept from a reset, so it is stored without
            // the standard's marker.
            connect(e, &QLineEdit::textEdited, this, [this, field = p->FieldName]() {
                if (m_resetMarks)
                    m_resetMarks->remove(field);
            });
            m_inputs.insert(p->FieldName, e);
            m_marks.insert(p->FieldName, mark);
            place(caption.isEmpty() ? p->Name : caption, e, p->PTanni, mark);
        }
    }
    EdtRef = makeInput(QStringLiteral("EdtRef"), QStringLiteral("廃棄率"), false);
    EdtRef->setText(QStringLiteral("0"));
    place(QStringLiteral("廃棄率"), EdtRef, QStringLiteral("(%)"), nullptr);
    EdtWca = makeInput(QStringLiteral("EdtWca"), QStringLiteral("重量変化率"), false);
    EdtWca->setText(QStringLiteral("0"));
    place(QStringLiteral("重量変化率"), EdtWca, QStringLiteral("(%)"), nullptr);
    grid->setRowStretch(RowsPerColumn, 1);
    grid->setColumnStretch(grid->columnCount(), 1);
}

void TFrmZaiEdit::FillCombos()
{
    // Adding the first item to an empty combo makes it current, which without m_loading would
    // count as an edit.
    m_loading = true;
    // Each item's data is the code that ShowFood looks up and ReadFields stores.
    if (const TGunList *gun = TGunList::instance())
        for (int i = 0; i < gun->Count(); ++i)
            CmbGun->addItem(gun->Get(i)->dai_name + u'(' + gun->Get(i)->syou_name + u')', gun->Get(i)->syou_cd);
    if (const TTouList *tou = TTouList::instance())
        for (int i = 0; i < tou->Count(); ++i)
            CmbTou->addItem(tou->Get(i)->name + u'(' + tou->Get(i)->name2 + u')', tou->Get(i)->tou_cd);
    if (const TZinList *zin = TZinList::instance())
        for (int i = 0; i < zin->Count(); ++i)
            CmbZin->addItem(zin->Get(i)->name + u'(' + zin->Get(i)->name2 + u')', zin->Get(i)->Zin_cd);
    CmbDS->addItem(QStringLiteral("動物性食品"), 1);
    CmbDS->addItem(QStringLiteral("植物性他食品"), 2);
    // No combo starts with a selection, so Save refuses until each one is picked.
    for (QComboBox *c : {CmbGun, CmbTou, CmbZin, CmbDS})
        c->setCurrentIndex(-1);
    m_loading = false;
}

void TFrmZaiEdit::ShowFood(const TZaiFood &food, bool marks)
{
    m_loading = true;
    EdtCode->setText(food.Code);
    EdtName->setText(food.Name);
    auto select = [](QComboBox *c, int index) { c->setCurrentIndex(index); };
    // indexOfCode yields a list position that is used directly as the combo index, matching the
    // order FillCombos added the items; with no list the combo shows nothing.
    select(CmbGun, TGunList::instance() ? TGunList::instance()->indexOfCode(food.syou_cd) : -1);
    select(CmbTou, TTouList::instance() ? TTouList::instance()->indexOfCode(food.tou_cd) : -1);
    select(CmbZin, TZinList::instance() ? TZinList::instance()->indexOfCode(food.zin_cd) : -1);
    // D_S 1 selects the first class entry; any other value selects the second.
    select(CmbDS, food.D_S == 1 ? 0 : 1);
    if (const TNutritionPropertys *cat = TNutritionPropertys::instance())
        for (int i = 0; i < cat->Count(); ++i)
            if (QLineEdit *e = m_inputs.value(cat->Get(i)->FieldName))
                e->setText(cat->Get(i)->formatValue(food.Values.value(cat->Get(i)->FieldName, 0)));
    EdtRef->setText(ratioText(food.Ref));
    EdtWca->setText(ratioText(food.Wca));
    QHash<QString, QString> shown;
    // For a stored food the markers are read from ZmstMark by PecNo, and a failed query leaves the
    // hash empty so every marker is cleared. When marks is false, the food's own Marks are shown
    // if it has any.
    if (marks && food.PecNo > 0) {
        QSqlQuery q(readDb());
        q.prepare(QStringLiteral("SELECT Col, Mark FROM ZmstMark WHERE PecNo = ?"));
        q.addBindValue(food.PecNo);
        if (q.exec())
            while (q.next())
                shown.insert(q.value(0).toString(), q.value(1).toString());
    } else if (!marks && food.Marks) {
        shown = *food.Marks;
    }
    ShowMarks(shown);
    m_loading = false;
}

void TFrmZaiEdit::ShowMarks(const QHash<QString, QString> &marks)
{
    // Every marker label is rewritten: a column with no entry shows empty, "est" shows as "(推定)",
    // and anything else as stored.
    for (auto it = m_marks.cbegin(); it != m_marks.cend(); ++it) {
        const QString mark = marks.value(it.key());
        it.value()->setText(mark == QStringLiteral("est") ? QStringLiteral("(推定)") : mark);
    }
}

void TFrmZaiEdit::LoadData()
{
    // Only a stored food is read, and only when there is a catalogue; after a successful read its
    // number becomes read-only and the unit page learns its PecNo.
    if (m_pecNo > 0 && TNutritionPropertys::instance()) {
        TZaiFood food;
        QString err;
        if (TZaiStore::Load(readDb(), *TNutritionPropertys::instance(), m_pecNo, &food, &err)) {
            ShowFood(food, true);
            m_zaiCode = food.Code;
            EdtCode->setReadOnly(true);
            m_units->setUnits(food.Units);
            m_units->setPecNo(m_pecNo);
        }
    } else {
        m_units->setUnits(TZaiFood::DefaultUnits());
        EdtCode->setFocus();
    }
    m_edited = false;
}

void TFrmZaiEdit::CodeExit()
{
    if (EdtCode->isReadOnly())
        return;
    const QString text = TZaiStore::CodeText(EdtCode->text());
    // setText runs only when the text differs, and setText does not raise textEdited, so
    // normalizing never marks the window edited.
    if (text != EdtCode->text())
        EdtCode->setText(text);
}

void TFrmZaiEdit::ValueExit(QLineEdit *edit)
{
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    // Ratios are rounded to whole numbers, and unreadable, infinite or NaN text becomes 0: "12.6"
    // turns into "13" and "abc" into "0".
    if (edit == EdtRef || edit == EdtWca) {
        edit->setText(ok && std::isfinite(v) ? ratioText(v) : QStringLiteral("0"));
        return;
    }
    // The edit's column is found again through m_inputs; an edit with no catalogue entry is left
    // as typed.
    const NutritionProperty *p = TNutritionPropertys::instance() ? TNutritionPropertys::instance()->NameGet(m_inputs.key(edit)) : nullptr;
    if (!p)
        return;
    // Readable values are reformatted by the entry; anything else falls back to the entry's Format
    // text, or to "0" when that is empty.
    const QString shown = ok && std::isfinite(v) ? p->formatValue(v) : (p->Format.isEmpty() ? QStringLiteral("0") : p->Format);
    if (shown != edit->text())
        edit->setText(shown);
}

bool TFrmZaiEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Return or Enter in any watched field moves focus to the next child and is consumed, so
        // the field never receives it.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && qobject_cast<QWidget *>(watched)) {
            focusNextChild();
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        if (watched == EdtCode)
            CodeExit();
        else if (auto *e = qobject_cast<QLineEdit *>(watched); e && m_valueOrder.contains(e))
            ValueExit(e);
    }
    return QWidget::eventFilter(watched, event);
}

bool TFrmZaiEdit::CheckExisting(bool *failed)
{
    *failed = false;
    if (EdtCode->isReadOnly() || m_pecNo > 0)
        return false;
    bool used = false;
    QString err;
    if (!TZaiStore::CodeInUse(readDb(), EdtCode->text(), 0, &used, &err)) {
        *failed = true;
        return false;
    }
    return used;
}

bool TFrmZaiEdit::ReadFields(TZaiFood *food) const
{
    food->PecNo = m_pecNo;
    food->Code = EdtCode->text();
    food->Name = EdtName->text().trimmed();
    food->syou_cd = CmbGun->currentData().toInt();
    food->tou_cd = CmbTou->currentData().toInt();
    food->zin_cd = CmbZin->currentData().toInt();
    food->D_S = CmbDS->currentData().toInt();
    food->Ref = EdtRef->text().toDouble();
    food->Wca = EdtWca->text().toDouble();
    food->Values.clear();
    // Only columns that NutrientColumns knows are copied into Values; other catalogue inputs are
    // shown but are not handed to the store.
    for (auto it = m_inputs.cbegin(); it != m_inputs.cend(); ++it)
        if (NutrientColumns::isKnown(it.key()))
            food->Values.insert(it.key(), it.value()->text().toDouble());
    food->Units = m_units->units();
    // Empty unless a reset happened since the last save; in that case it carries the standard's
    // markers, minus those of values retyped since.
    food->Marks = m_resetMarks;
    return true;
}

bool TFrmZaiEdit::Save()
{
    // Normalizing first lets the checks and ReadFields see the same text the person would see
    // after leaving each field.
    CodeExit();
    // Empty inputs are skipped, because ValueExit would fill them with 0 or Format text and hide
    // them from the emptiness check below.
    for (QLineEdit *e : std::as_const(m_valueOrder))
        if (!e->text().isEmpty())
            ValueExit(e);
    // Each refusal warns, switches to the first tab when the field is a value input so that it is
    // visible, focuses the field and makes Save return false.
    auto refuse = [this](const QString &text, QWidget *focus) {
        VTMessageBox::warning(text, VTMessageBox::OK, VTCommon::mrOK, this);
        if (m_valueOrder.contains(qobject_cast<QLineEdit *>(focus)))
            PageControl1->setCurrentIndex(0);
        focus->setFocus();
        return false;
    };
    // The checks run in screen order: the number, its lookup and uniqueness, the name, the four
    // combos, then every value input.
    if (EdtCode->text().isEmpty())
        return refuse(VTMessages::Msg20, EdtCode);
    bool failed = false;
    const bool exists = CheckExisting(&failed);
    // A number that could not be checked is not taken for free.
    if (failed)
        return refuse(QStringLiteral("食品番号を確認できませんでした。\r時間をおいてもう一度保存してください。"), EdtCode);
    if (exists)
        return refuse(VTMessages::Msg23, EdtCode);
    if (EdtName->text().trimmed().isEmpty())
        return refuse(VTMessages::Msg20, EdtName);
    for (QComboBox *c : {CmbGun, CmbTou, CmbZin, CmbDS})
        if (c->currentIndex() < 0)
            return refuse(VTMessages::Msg19, c);
    for (QLineEdit *e : std::as_const(m_valueOrder))
        if (e->text().trimmed().isEmpty())
            return refuse(VTMessages::Msg20, e);

    TZaiFood food;
    ReadFields(&food);
    TVortana *app = TVortana::instance();
    const TNutritionPropertys *cat = TNutritionPropertys::instance();
    if (!app || !app->RWCon() || !cat) {
        VTMessageBox::error(QStringLiteral("データベースに接続されていません。"), VTMessageBox::OK, VTCommon::mrOK, this);
        return false;
    }
    TZaiStore::SaveResult result;
    QString err;
    // The store gets a callback for a new PecNo rather than a number; food is read back afterwards
    // for the PecNo and Code it ends up with.
    if (!TZaiStore::Save(*app->RWCon(), *cat, &food, [app]() { return app->NewPecNo(); }, &result, &err)) {
        VTMessageBox::warning(err, VTMessageBox::OK, VTCommon::mrOK, this);
        return false;
    }
    m_pecNo = food.PecNo;
    m_zaiCode = food.Code;
    // The markers are stored now; later saves keep them where the values stay.
    m_resetMarks.reset();
    EdtCode->setReadOnly(true);
    m_units->setPecNo(m_pecNo);
    m_edited = false;
    emit saved(m_pecNo);
    return true;
}

void TFrmZaiEdit::SaveClicked()
{
    if (VTMessageBox::confirmation(VTMessages::Msg3, VTMessageBox::YesNo, VTCommon::mrYes, this) != VTCommon::mrYes)
        return;
    Save();
}

void TFrmZaiEdit::Reset()
{
    // A new food has nothing stored to go back to, so only the units return to the defaults, and
    // the window is marked edited even if they already were.
    if (m_pecNo <= 0) {
        // Nothing stored to go back to: the unit list starts again from "g" and "kg".
        m_units->setUnits(TZaiFood::DefaultUnits());
        SetEdited();
        return;
    }
    TZaiFood food;
    // ReadFields first fills food with the current inputs, so whatever LoadStandard does not set
    // keeps its on-screen value.
    ReadFields(&food);
    bool found = false;
    QString err;
    // A missing catalogue, a failed read or no standard for this food returns silently with
    // nothing changed.
    if (!TNutritionPropertys::instance()
        || !TZaiStore::LoadStandard(readDb(), *TNutritionPropertys::instance(), m_pecNo, &food, &found, &err) || !found)
        return;
    // The before and after snapshots cover the header fields, the combo positions, every value
    // input and every marker, so the window counts as edited only when the reset changed something
    // visible; the units are not compared.
    QStringList before;
    for (QLineEdit *e : {EdtCode, EdtName})
        before.append(e->text());
    for (QComboBox *c : {CmbGun, CmbTou, CmbZin, CmbDS})
        before.append(QString::number(c->currentIndex()));
    for (QLineEdit *e : std::as_const(m_valueOrder))
        before.append(e->text());
    for (QLabel *l : std::as_const(m_marks))
        before.append(l->text());
    ShowFood(food, false);
    // The standard's markers are kept for the next save, where ReadFields passes them to the
    // store.
    m_resetMarks = food.Marks;
    QStringList after;
    for (QLineEdit *e : {EdtCode, EdtName})
        after.append(e->text());
    for (QComboBox *c : {CmbGun, CmbTou, CmbZin, CmbDS})
        after.append(QString::number(c->currentIndex()));
    for (QLineEdit *e : std::as_const(m_valueOrder))
        after.append(e->text());
    for (QLabel *l : std::as_const(m_marks))
        after.append(l->text());
    m_zaiCode = food.Code;
    if (before != after)
        SetEdited();
}

void TFrmZaiEdit::ResetClicked()
{
    if (VTMessageBox::confirmation(VTMessages::Msg24, VTMessageBox::YesNo, VTCommon::mrYes, this) != VTCommon::mrYes)
        return;
    Reset();
}

void TFrmZaiEdit::closeEvent(QCloseEvent *event)
{
    if (m_edited) {
        const int answer = VTMessageBox::confirmation(VTMessages::Msg8, VTMessageBox::YesNoCancel, VTCommon::mrYes, this);
        // Cancel, or Yes followed by a failed save, keeps the window open; No closes it and drops
        // the changes.
        if (answer == VTCommon::mrCancel || (answer == VTCommon::mrYes && !Save())) {
            event->ignore();
            return;
        }
    }
    event->accept();
}
