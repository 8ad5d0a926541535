/*
 * Runs a modal dialog over the caller's TTaniRec. The two fields start from the record, Enter
 * moves between them, and leaving the weight field rewrites it through TTanUnits. OK normalizes
 * the weight, has TTanUnits::Check judge both fields and focuses the one at fault; only after that
 * is the record updated, either directly or after TTanUnits::AddUnit has stored it. AddNewUnit
 * runs the storing mode over a fresh record for one food.
 */
#include "ui/ingredients/TTanEdit.h"

#include "core/TVortana.h"
#include "ingredients/TTanUnits.h"
#include "ui/core/VTMessageBox.h"
#include "ui/documents/VTNameKeyFilter.h"
#include "ui/ingredients/VTNumberKeyFilter.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TTanEdit::TTanEdit(TTaniRec *rec, bool storeAtOnce, QWidget *parent)
    : QDialog(parent)
    , pTanRec(rec)
    , m_storeAtOnce(storeAtOnce)
{
    setObjectName(QStringLiteral("TanEdit"));
    setWindowTitle(QStringLiteral("単位登録"));
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("単位名称"));
    // The name length limit comes from TTanUnits, which also judges the name on OK.
    Edit1->setMaxLength(TTanUnits::MaxNameLength);
    Edit1->installEventFilter(new VTNameKeyFilter(Edit1));
    Edit1->installEventFilter(this);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setAccessibleName(QStringLiteral("単位重量(g)"));
    Edit2->setMaxLength(TTanUnits::MaxWeightLength);
    Edit2->setAlignment(Qt::AlignRight);
    // Input methods are off, so every character arrives as a key press that the number key filter
    // can judge.
    Edit2->setAttribute(Qt::WA_InputMethodEnabled, false);
    Edit2->installEventFilter(new VTNumberKeyFilter(true, Edit2));
    Edit2->installEventFilter(this);
    form->addRow(QStringLiteral("単位名称"), Edit1);
    form->addRow(QStringLiteral("単位重量(g)"), Edit2);
    layout->addLayout(form);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAccessibleName(BitBtn1->text());
    BitBtn2 = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAccessibleName(BitBtn2->text());
    // Enter moves between the fields; only the buttons themselves answer it.
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TTanEdit::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &TTanEdit::reject);

    Edit1->setText(pTanRec->tan);
    Edit2->setText(TTanUnits::WeightText(pTanRec->jyuuryou));
    Edit1->setFocus();
}

void TTanEdit::WeightExit()
{
    // A negative weight is shown as 0.
    const double w = TTanUnits::WeightOf(Edit2->text());
    Edit2->setText(TTanUnits::WeightText(w < 0 ? 0 : w));
}

bool TTanEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Enter is handled only in the two edits; anywhere else it goes its normal way.
    if ((watched == Edit1 || watched == Edit2) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    if (watched == Edit2 && event->type() == QEvent::FocusOut)
        WeightExit();
    return QDialog::eventFilter(watched, event);
}

void TTanEdit::accept()
{
    // Normalizing first lets Check and WeightOf read the same text the field shows.
    WeightExit();
    QString message;
    switch (TTanUnits::Check(Edit1->text(), Edit2->text(), &message)) {
    case TTanUnits::tfName:
        VTMessageBox::warning(message, VTMessageBox::OK, VTCommon::mrOK, this);
        Edit1->setFocus();
        return;
    case TTanUnits::tfWeight:
        VTMessageBox::warning(message, VTMessageBox::OK, VTCommon::mrOK, this);
        Edit2->setFocus();
        return;
    case TTanUnits::tfNone:
        break;
    }
    // Working on a copy leaves the caller's record untouched when a check or the store fails.
    TTaniRec rec = *pTanRec;
    rec.tan = Edit1->text().trimmed();
    rec.jyuuryou = TTanUnits::WeightOf(Edit2->text());
    if (m_storeAtOnce) {
        QString error;
        TVortana *app = TVortana::instance();
        // The record is written back only after AddUnit succeeds, carrying whatever AddUnit set in
        // the copy, such as the unit code that AddNewUnit returns.
        if (!app || !app->RWCon()) {
            error = QStringLiteral("データベースに接続されていません。");
        } else if (TTanUnits::AddUnit(*app->RWCon(), &rec, &error)) {
            *pTanRec = rec;
            QDialog::accept();
            return;
        }
        // Nothing was stored: the caller must not take the unit for stored.
        VTMessageBox::error(QStringLiteral("単位を登録できませんでした。\r") + error, VTMessageBox::OK, VTCommon::mrOK, this);
        // Rejecting makes exec return Rejected, so AddNewUnit reports false.
        reject();
        return;
    }
    *pTanRec = rec;
    QDialog::accept();
}

bool TTanEdit::AddNewUnit(int pecNo, QWidget *parent, int *tanCd)
{
    // The record is declared before the dialog, so it outlives it and its cd can still be read
    // after exec.
    TTaniRec rec;
    rec.PecNo = pecNo;
    TTanEdit dlg(&rec, true, parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    if (tanCd)
        *tanCd = rec.cd;
    return true;
}
