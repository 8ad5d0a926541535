/*
 * Edits one food of the library. Besides the inherited name, servings and line grid, it adds a
 * base-weight field, net and prepared totals, and calculation and report commands. OpenFile either
 * brings an editor already showing the document to the front or builds one, first trying the
 * single hidden editor kept from the last close (keptOne) when it belongs to the same library and
 * its lookup list is still current. Each calculation or report commits the grid, validates, and
 * fills the calculation table from the lines before showing or printing. Saving writes name, memo,
 * lines, servings and base weight through the document.
 */
#include "ui/core/VTWindowState.h"
#include "ui/dishes/TKyoEditRyouri.h"

#include "calculation/TCalcLine.h"
#include "calculation/TCalcTable.h"
#include "core/VTCommon.h"
#include "core/VTConnection.h"
#include "dishes/AmountRules.h"
#include "dishes/TKyoRyouriFile.h"
#include "dishes/TRyLineTable.h"
#include "documents/VTDocumentRules.h"
#include "menus/TKyoKoRyouriFile.h"
#include "reports/TREiyouPrint.h"
#include "reports/TRMeisaiPrint.h"
#include "reports/TRyZaiPrint.h"
#include "ui/core/TKyoMainFrm.h"
#include "ui/core/VTCaption.h"
#include "ui/core/VTMessageBox.h"
#include "ui/core/VTShowReport.h"
#include "ui/calculation/TKyoVTCalc.h"
#include "ui/calculation/TVTCalc.h"
#include "ui/reports/TFrmParGram.h"
#include "ui/dishes/TFindZaiLite.h"
#include "ui/dishes/TRyLineGrid.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cmath>

namespace {

// The editor last closed, hidden, waiting for the next food of its library.
QPointer<TKyoEditRyouri> keptOne;

} // namespace

// Builds the base-weight field into the field row and the two total labels into the totals row.
// The button column's trailing stretch is taken out so the four calculation and report buttons sit
// below the inherited ones, and a new stretch closes the column.
TKyoEditRyouri::TKyoEditRyouri(TKyoRyouriFile *file, QWidget *parent)
    : TEditRyouri(file, parent), KyoRyFile(file)
{
    setObjectName(QStringLiteral("KyoEditRyouri"));
    BaseWeightEdit = new QLineEdit(this);
    BaseWeightEdit->setObjectName(QStringLiteral("BaseWeight"));
    BaseWeightEdit->setMaxLength(7);
    BaseWeightEdit->setAlignment(Qt::AlignRight);
    BaseWeightEdit->setFixedWidth(80);
    BaseWeightEdit->setValidator(amountValidator());
    BaseWeightEdit->setAccessibleName(QStringLiteral("基準量"));
    auto *baseCaption = new VTCaptionLabel(QStringLiteral("基準量"), this);
    baseCaption->setBuddy(BaseWeightEdit);
    fieldRow()->addWidget(baseCaption);
    fieldRow()->addWidget(BaseWeightEdit);
    fieldRow()->addWidget(new VTCaptionLabel(QStringLiteral("g"), this));

    totalsRow()->addStretch(1);
    totalsRow()->addWidget(new VTCaptionLabel(QStringLiteral("合計"), this));
    NetTotal = new QLabel(QStringLiteral("0.00"), this);
    NetTotal->setObjectName(QStringLiteral("NetTotal"));
    NetTotal->setAccessibleName(QStringLiteral("正味量合計"));
    PrepareTotal = new QLabel(QStringLiteral("0.00"), this);
    PrepareTotal->setObjectName(QStringLiteral("PrepareTotal"));
    PrepareTotal->setAccessibleName(QStringLiteral("準備量合計"));
    for (QLabel *l : {NetTotal, PrepareTotal}) {
        l->setMinimumWidth(80);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        totalsRow()->addWidget(l);
        totalsRow()->addWidget(new VTCaptionLabel(QStringLiteral("g"), this));
    }
    totalsRow()->addSpacing(180);

    // Inside a set menu the save button registers the food into the set menu, so its text changes;
    // reuseFor makes the same choice again for a reused editor.
    if (insideSetMenu()) {
        SaveBtn->setText(QStringLiteral("食品登録"));
        SaveBtn->setAccessibleName(QStringLiteral("食品登録"));
    }
    // The calculation and report commands come after the line commands.
    auto *col = buttonColumn();
    delete col->takeAt(col->count() - 1); // the stretch
    col->addSpacing(12);
    CalcBtn = addButton(QStringLiteral("栄養価集計"), "CalcBtn");
    MeisaiBtn = addButton(QStringLiteral("食品明細表"), "MeisaiBtn");
    ZaiBtn = addButton(QStringLiteral("食品材料表"), "ZaiBtn");
    EiyouBtn = addButton(QStringLiteral("栄養価一覧表"), "EiyouBtn");
    col->addStretch(1);
    connect(CalcBtn, &QPushButton::clicked, this, &TKyoEditRyouri::CalcExecute);
    // The detail-report menu is built on the first click and kept, then popped up just under the
    // button each time.
    connect(MeisaiBtn, &QPushButton::clicked, this, [this]() {
        if (!MeisaiMenu) {
            MeisaiMenu = new QMenu(this);
            MeisaiMenu->addAction(QStringLiteral("食品明細表（３大栄養素＋食塩相当量）"), this, [this]() { ReportExecute(rkMeisai3); });
            MeisaiMenu->addAction(QStringLiteral("食品明細表"), this, [this]() { ReportExecute(rkMeisai); });
        }
        MeisaiMenu->popup(MeisaiBtn->mapToGlobal(QPoint(0, MeisaiBtn->height())));
    });
    connect(ZaiBtn, &QPushButton::clicked, this, [this]() { ReportExecute(rkZai); });
    connect(EiyouBtn, &QPushButton::clicked, this, [this]() { ReportExecute(rkEiyou); });

    // Typing marks the document edited, leaving the field normalizes its value through
    // baseWeightLeft, and Enter moves on to the grid.
    connect(BaseWeightEdit, &QLineEdit::textEdited, this, [this]() { setEdited(); });
    connect(BaseWeightEdit, &QLineEdit::editingFinished, this, &TKyoEditRyouri::baseWeightLeft);
    connect(BaseWeightEdit, &QLineEdit::returnPressed, this, [this]() { ZaiGrid->setFocus(); });
}

// Decided from the dynamic type of the current file on each call, so it follows the file change
// made by reuseFor.
bool TKyoEditRyouri::insideSetMenu() const
{
    return dynamic_cast<const TKyoKoRyouriFile *>(KyoRyFile) != nullptr;
}

// Returns null when there is no file or the load fails. A document that is already open just
// brings its window to the front (the MDI frame when there is one) and returns that editor.
TKyoEditRyouri *TKyoEditRyouri::OpenFile(TKyoRyouriFile *file, QWidget *frame)
{
    if (!file)
        return nullptr;
    if (file->Opend) {
        if (auto *open = qobject_cast<TKyoEditRyouri *>(file->EditForm.data())) {
            QWidget *w = open->parentWidget() && open->parentWidget()->inherits("QMdiSubWindow") ? open->parentWidget() : open;
            w->showNormal();
            if (auto *sub = qobject_cast<QMdiSubWindow *>(w); sub && sub->mdiArea())
                sub->mdiArea()->setActiveSubWindow(sub);
            w->raise();
            w->activateWindow();
            return open;
        }
    }
    TKyoEditRyouri *editor = nullptr;
    bool reused = false;
    bool loaded = false;
    {
        // What an opening reads (the lookup list's version, the food's stamp and lines) comes from one
        // state of the files, each file locked once for all of it.
        VTConnection::ReadTogether together(file->FileSystem() ? file->FileSystem()->connection() : nullptr);
        editor = takeKept(file);
        reused = editor != nullptr;
        if (!editor)
            editor = new TKyoEditRyouri(file);
        file->EditData = &editor->DataRecord();
        // The base marks the document open in this editor; the lines are read here so that a failed
        // read is seen (the document's own Open would load them and go on regardless).
        file->TVTFile::Open(editor);
        loaded = file->LoadStamped();
    }
    // On failure the document is unlinked from the editor's record and closed. The error text is
    // read before Close, and RyFile is cleared before delete so the dying editor no longer refers
    // to the closed document.
    if (!loaded) {
        const QString why = file->lastError();
        file->EditData = nullptr;
        file->Close();
        editor->RyFile = nullptr;
        delete editor;
        VTMessageBox::error(QStringLiteral("食品を開けませんでした。\r") + why, VTMessageBox::OK, VTCommon::mrOK, frame);
        return nullptr;
    }
    // Fields are filled only after a successful load.
    editor->LoadFileData();
    auto *main = qobject_cast<TKyoMainFrm *>(frame);
    if (!main)
        main = TKyoMainFrm::instance();
    // Without the main frame's MDI area, the editor is shown as a window of its own.
    if (main && main->mdiArea()) {
        QMdiSubWindow *sub = main->addChildWindow(editor, editor->windowTitle());
        if (reused)
            editor->show(); // it was hidden when its last frame closed
        sub->resize(960, 600);
        sub->show();
        main->mdiArea()->setActiveSubWindow(sub);
    } else {
        editor->show();
    }
    editor->ZaiGrid->setFocus();
    return editor;
}

TKyoEditRyouri *TKyoEditRyouri::keptEditor()
{
    return keptOne.data();
}

// The pointer is cleared before the delete, so nothing reached during deletion finds the dying
// editor still kept.
void TKyoEditRyouri::discardKept()
{
    if (TKyoEditRyouri *e = keptOne.data()) {
        keptOne = nullptr;
        delete e;
    }
}

// Hands over the kept editor only for a file of the same library. A kept editor whose lookup list
// is outdated is deleted instead, so a null return means the caller builds a new editor. On
// success the slot is emptied before reuseFor, so the editor is no longer kept.
TKyoEditRyouri *TKyoEditRyouri::takeKept(TKyoRyouriFile *file)
{
    TKyoEditRyouri *e = keptOne.data();
    if (!e || !file || !file->FileSystem() || e->library() != file->FileSystem())
        return nullptr;
    if (!e->onCurrentLookupList()) {
        discardKept();
        return nullptr;
    }
    keptOne = nullptr;
    e->reuseFor(file);
    return e;
}

// Readies a kept editor for another food. It drops the library-destroyed connection made when it
// was kept, resets the base state, and restores base weight 100, an empty field, a fresh
// validator, the save text for the new file's kind and zero totals.
void TKyoEditRyouri::reuseFor(TKyoRyouriFile *file)
{
    disconnect(m_keptGuard);
    KyoRyFile = file;
    resetFor(file);
    FBaseWeight = 100.0;
    BaseWeightEdit->clear();
    BaseWeightEdit->setValidator(amountValidator());
    const QString save = insideSetMenu() ? QStringLiteral("食品登録") : QStringLiteral("保存");
    SaveBtn->setText(save);
    SaveBtn->setAccessibleName(save);
    NetTotal->setText(QStringLiteral("0.00"));
    PrepareTotal->setText(QStringLiteral("0.00"));
}

// Runs once a close is accepted. Instead of being deleted, the editor stays hidden as keptOne, out
// of its frame, with its report menu hidden and calculation window closed. If the library is
// destroyed while it is kept, the kept editor is discarded.
void TKyoEditRyouri::closeAccepted(bool documentGone)
{
    // Deleted as any window when its food went away, when one is kept already, or with no library.
    if (documentGone || keptOne || !library())
        return;
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (MeisaiMenu)
        MeisaiMenu->hide();
    // The food's calculation window goes with the food, as it went with a deleted editor.
    TVTCalc::closeWindowsOf(this);
    VTWindowState::leaveFrame(this);
    keptOne = this;
    m_keptGuard = connect(library(), &QObject::destroyed, this, []() { discardKept(); });
}

// The food file pointer is dropped before the base reacts, so nothing here uses the destroyed
// document.
void TKyoEditRyouri::documentDestroyed()
{
    KyoRyFile = nullptr;
    TEditRyouri::documentDestroyed();
}

// A zero base weight in the document is stored back as 100 before it is shown. Edit is cleared at
// the end so the freshly loaded document starts unedited.
void TKyoEditRyouri::LoadFileData()
{
    TEditRyouri::LoadFileData();
    if (!KyoRyFile)
        return;
    if (KyoRyFile->BaseWeight == 0)
        KyoRyFile->BaseWeight = 100.0;
    FBaseWeight = KyoRyFile->BaseWeight;
    BaseWeightEdit->setText(TRyLineTable::amountText(FBaseWeight));
    linesChanged();
    Edit = false;
}

// Both totals come from the line table, formatted the same way as line amounts.
void TKyoEditRyouri::linesChanged()
{
    NetTotal->setText(TRyLineTable::amountText(lineTable()->netTotal()));
    PrepareTotal->setText(TRyLineTable::amountText(lineTable()->prepareTotal()));
}

// Parses with the C locale. Unparseable, infinite or zero text becomes 100: empty text or "0"
// gives 100, while "250" stays 250. The field is then rewritten in amount format.
void TKyoEditRyouri::baseWeightLeft()
{
    bool ok = false;
    const double v = QLocale::c().toDouble(BaseWeightEdit->text().trimmed(), &ok);
    FBaseWeight = (!ok || !std::isfinite(v) || v == 0) ? 100.0 : v;
    BaseWeightEdit->setText(TRyLineTable::amountText(FBaseWeight));
}

// Checks run before saving. An empty, non-numeric or non-positive base weight is refused with
// focus on the field.
bool TKyoEditRyouri::ValidateMore()
{
    const QString base = BaseWeightEdit->text().trimmed();
    if (base.isEmpty())
        return refuse(QStringLiteral("基準量を入力してください。"), BaseWeightEdit);
    bool ok = false;
    const double b = QLocale::c().toDouble(base, &ok);
    if (!ok || !std::isfinite(b))
        return refuse(QStringLiteral("基準量に数値を入力してください。"), BaseWeightEdit);
    if (b <= 0)
        return refuse(QStringLiteral("基準量に1以上の数値を入力してください。"), BaseWeightEdit);
    return true;
}

// Builds the document-rule view from the name, servings, base weight and each line's net and
// prepared amounts (two values per line, in line order). On failure, focus goes to the first
// offending field in the order name, servings, base weight, and otherwise to the grid.
bool TKyoEditRyouri::CheckDocumentRules()
{
    const QString name = RyNameEdit->text().trimmed();
    // Non-numeric text parses to 0, which the servings < 1 branch below catches.
    const qint64 servings = NinzuEdit->text().trimmed().toLongLong();
    bool ok = false;
    double base = QLocale::c().toDouble(BaseWeightEdit->text().trimmed(), &ok);
    if (!ok)
        base = std::nan("");
    QList<double> amounts;
    for (const RyDataRecord *l : lineTable()->lines())
        amounts << l->Syoumi << l->Junbi;
    const VTDocumentRules::Document doc = insideSetMenu() ? VTDocumentRules::setMenuFood(name, servings, base, amounts)
                                                          : VTDocumentRules::food(name, servings, base, amounts);
    QString why;
    if (VTDocumentRules::check(doc, &why))
        return true;
    QWidget *focus = ZaiGrid;
    if (!VTDocumentRules::checkName(doc, nullptr))
        focus = RyNameEdit;
    else if (servings < 1)
        focus = NinzuEdit;
    else if (!(std::isfinite(base) && base > 0))
        focus = BaseWeightEdit;
    return refuse(QStringLiteral("保存できませんでした。\r") + why, focus);
}

QString TKyoEditRyouri::saveQuestion() const
{
    return insideSetMenu() ? QStringLiteral("セットメニューへ登録します。よろしいですか？") : TEditRyouri::saveQuestion();
}

QString TKyoEditRyouri::closeQuestion() const
{
    return insideSetMenu() ? QStringLiteral("編集中の内容はセットメニューに登録されていません。\r登録して終了しますか?")
                           : TEditRyouri::closeQuestion();
}

// Normalizes the base weight first so the saved value matches the field, then writes the base
// weight with 17 significant digits so the double round-trips. If the save fails, name and memo
// revert and BaseWeight keeps its old value.
bool TKyoEditRyouri::storeDocument()
{
    baseWeightLeft();
    const QString oldName = KyoRyFile->FileName();
    const QString oldMemo = KyoRyFile->Memo();
    KyoRyFile->AssignName(RyNameEdit->text().trimmed());
    KyoRyFile->setMemo(memoText());
    if (!KyoRyFile->SaveLines(lineTable()->lines(), NinzuEdit->text().trimmed(), QString::number(FBaseWeight, 'g', 17))) {
        KyoRyFile->AssignName(oldName);
        KyoRyFile->setMemo(oldMemo);
        return false;
    }
    KyoRyFile->BaseWeight = FBaseWeight;
    return true;
}

// Builds one calculation line per grid line, with grams from the net amount and unit weight; the
// weight counts as 0 when the unit is missing. Servings parse to 0 when not a number.
bool TKyoEditRyouri::fillCalcTable(bool forPrint, QString *error)
{
    QList<TCalcLine> lines;
    for (const RyDataRecord *l : lineTable()->lines())
        lines.append({l->Code, l->PecNo, l->ZaiCode, AmountRules::grams(l->Syoumi, l->UnitMissing ? 0 : l->Juuryou)});
    return TCalcTable::InsertLines(lines, NinzuEdit->text().trimmed().toInt(), error, QStringLiteral("TKyoEditRyouri"), forPrint);
}

void TKyoEditRyouri::CalcExecute()
{
    // A cell still being edited is committed first, so it counts in validation and in the
    // calculation.
    ZaiGrid->commitPending();
    if (!Validate())
        return;
    QString err;
    if (!fillCalcTable(false, &err)) {
        VTMessageBox::warning(QStringLiteral("栄養価を集計できませんでした。\r") + err, VTMessageBox::OK, VTCommon::mrOK, this);
        return;
    }
    showCalculation();
}

void TKyoEditRyouri::ReportExecute(ReportKind kind)
{
    ZaiGrid->commitPending();
    if (!Validate())
        return;
    QString err;
    if (!fillCalcTable(true, &err)) {
        VTMessageBox::warning(QStringLiteral("印刷できませんでした。\r") + err, VTMessageBox::OK, VTCommon::mrOK, this);
        return;
    }
    printReport(kind);
}

// Title2 is the servings, at least 1 (empty or "0" gives 1). Title3 is the base weight with up to
// 10 significant digits.
TCalcFlags TKyoEditRyouri::calcFlags() const
{
    TCalcFlags flags;
    flags.FileType = TCalcFlags::ftKyoCook;
    flags.RCode = KyoRyFile->FileCode();
    flags.Title1 = RyNameEdit->text().trimmed();
    flags.Title2 = QString::number(qMax(1, NinzuEdit->text().trimmed().toInt()));
    flags.Title3 = QString::number(FBaseWeight, 'g', 10);
    return flags;
}

void TKyoEditRyouri::showCalculation()
{
    TKyoVTCalc::ShowFor(this, calcFlags());
}

// Each report sets its own page size. rkEiyou asks for its parameter first and stops if the dialog
// is cancelled.
void TKyoEditRyouri::printReport(ReportKind kind)
{
    TCalcFlags flags = calcFlags();
    switch (kind) {
    case rkMeisai3: {
        flags.PageSize = psA4tate;
        TKyoRMeisaiPrint report;
        if (!report.GetData()) {
            VTMessageBox::warning(QStringLiteral("印刷できませんでした。\r") + report.lastError(), VTMessageBox::OK,
                                  VTCommon::mrOK, this);
            return;
        }
        VTShowReport::Show(report, flags, this);
        return;
    }
    case rkMeisai: {
        flags.PageSize = psA3yoko;
        TKyoMeisaiPrintR2 report;
        if (!report.GetData()) {
            VTMessageBox::warning(QStringLiteral("印刷できませんでした。\r") + report.lastError(), VTMessageBox::OK,
                                  VTCommon::mrOK, this);
            return;
        }
        VTShowReport::Show(report, flags, this);
        return;
    }
    case rkZai: {
        flags.PageSize = psA3yoko;
        // At least 1 so the per-serving division below never divides by zero. For example, 400 g
        // net over 4 servings gives 100 per serving, and Title2 becomes "4食分".
        const int servings = qMax(1, NinzuEdit->text().trimmed().toInt());
        flags.Title2 = QStringLiteral("%1食分").arg(servings);
        TKyoRyZaiPrint report;
        report.RyMemo = memoText();
        for (const RyDataRecord *l : lineTable()->lines())
            report.AddPrtZai(l->ZaiCode, l->Name, l->Syoumi, l->Junbi, l->Syoumi / servings, l->Junbi / servings,
                             l->TanniName);
        VTShowReport::Show(report, flags, this);
        return;
    }
    case rkEiyou: {
        TFrmParGram dialog(this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        flags.PageSize = psA3tate;
        TREiyouPrint report;
        report.parGram = dialog.parGram();
        if (!report.GetData()) {
            VTMessageBox::warning(QStringLiteral("印刷できませんでした。\r") + report.lastError(), VTMessageBox::OK,
                                  VTCommon::mrOK, this);
            return;
        }
        VTShowReport::Show(report, flags, this);
        return;
    }
    }
}
