/*
 * Dialog asking the percentage by which amounts change. m_value holds the last accepted number and
 * only takeInput changes it, through TKyoKoEditRules::ClampQuantity. The input is taken when
 * editing finishes, on Return or Tab, and again before "実行" accepts. The event filter drops
 * non-digit keys, and m_taking keeps takeInput from running inside itself while its warning is up.
 */
#include "ui/menus/TchgQuantity.h"

#include "core/VTCommon.h"
#include "menus/TKyoKoEditRules.h"
#include "ui/core/VTMessageBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TchgQuantity::TchgQuantity(QWidget *parent)
    : QDialog(parent)
    , m_value(TKyoKoEditRules::DefaultQuantity)
{
    setObjectName(QStringLiteral("chgQuantity"));
    setWindowTitle(QStringLiteral("分量の変更"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(10);
    auto *row = new QHBoxLayout;
    auto *before = new QLabel(QStringLiteral("選択した食品の分量を"), this);
    Edit1 = new QLineEdit(QString::number(m_value), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("選択した食品の分量を"));
    Edit1->setAlignment(Qt::AlignRight);
    // Six characters cover any whole number the rules accept, with room for typing.
    Edit1->setMaxLength(6);
    Edit1->setFixedWidth(70);
    Edit1->installEventFilter(this);
    before->setBuddy(Edit1);
    auto *after = new QLabel(QStringLiteral("％で変更"), this);
    row->addWidget(before);
    row->addWidget(Edit1);
    row->addWidget(after);
    row->addStretch(1);
    layout->addLayout(row);
    auto *note = new QLabel(QStringLiteral("※30～120％の範囲で設定します"), this);
    note->setObjectName(QStringLiteral("Note"));
    layout->addWidget(note);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtRun = new QPushButton(QStringLiteral("実行"), this);
    BtRun->setObjectName(QStringLiteral("BtRun"));
    BtRun->setAccessibleName(BtRun->text());
    // Neither button is auto-default, so Return never presses one; the event filter turns Return
    // into taking the input.
    BtRun->setAutoDefault(false);
    BtCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));
    BtCancel->setAccessibleName(BtCancel->text());
    BtCancel->setAutoDefault(false);
    buttons->addWidget(BtRun);
    buttons->addWidget(BtCancel);
    layout->addLayout(buttons);

    // editingFinished comes on focus loss and Return, so the value is checked whichever way the
    // input is left.
    connect(Edit1, &QLineEdit::editingFinished, this, [this]() { takeInput(); });
    connect(BtRun, &QPushButton::clicked, this, [this]() {
        // The button may be clicked while the input still has the focus.
        if (takeInput())
            accept();
    });
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TchgQuantity::takeInput()
{
    // The warning box takes the focus from Edit1, which emits editingFinished again; without this
    // guard the message would repeat.
    if (m_taking)
        return false;
    m_taking = true;
    // Start from the last accepted value: e.g. for text that is no number, m_value stays unchanged
    // and the input shows that value again.
    int value = m_value;
    QString error;
    const bool ok = TKyoKoEditRules::ClampQuantity(Edit1->text(), &value, &error);
    if (ok)
        m_value = value;
    // The text is rewritten in both cases, so it always shows the number actually stored.
    Edit1->setText(QString::number(m_value));
    if (!ok)
        VTMessageBox::warning(error, VTMessageBox::OK, VTCommon::mrOK, this);
    m_taking = false;
    return ok;
}

bool TchgQuantity::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Return leaves the input (and so brings it into range) instead of closing the window.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            takeInput();
            // Selecting all after Return lets the next typing replace the value.
            Edit1->selectAll();
            // Swallowing Return keeps the dialog from closing on it.
            return true;
        }
        // Tab leaves the input: the value is taken before the focus moves on.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            takeInput();
        // Only digits are typed into a whole number.
        for (const QChar c : key->text()) {
            // Non-printable keys such as Backspace and the arrows pass through.
            if (!c.isPrint())
                continue;
            char16_t k = c.unicode();
            VTCommon::DigitKeyFilter(k);
            // DigitKeyFilter zeroes a rejected character, and then the whole key event is dropped.
            if (k == 0)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
