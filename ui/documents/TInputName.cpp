/*
 * Shows a small name dialog: a line edit capped at 20 characters with OK and Cancel. OK refuses an
 * empty name with a message and keeps the dialog open. Otherwise OK renames the given document
 * when it was asked to, then closes with mrOK. Every other way of closing the dialog ends with
 * mrCancel.
 */
#include "ui/documents/TInputName.h"

#include "core/VTCommon.h"
#include "core/VTMessages.h"
#include "documents/TVTFile.h"
#include "ui/core/VTMessageBox.h"
#include "ui/documents/VTNameKeyFilter.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TInputName::TInputName(QWidget *owner, TVTFile *saveObj, bool applyToDocument)
    : QDialog(owner)
    , m_saveObj(saveObj)
    , m_apply(applyToDocument)
{
    setObjectName(QStringLiteral("InputName"));
    setWindowTitle(QStringLiteral("ファイル名"));
    auto *layout = new QVBoxLayout(this);
    FileName = new QLineEdit(this);
    FileName->setObjectName(QStringLiteral("FileName"));
    FileName->setMaxLength(20);
    FileName->setMinimumWidth(280);
    // Qt runs the most recently installed filter first, so this dialog's own filter sees the
    // Return key before VTNameKeyFilter does.
    FileName->installEventFilter(new VTNameKeyFilter(FileName));
    FileName->installEventFilter(this);
    // The starting name is cut to the same 20 characters as the edit's limit.
    if (saveObj)
        FileName->setText(saveObj->FileName().left(20));
    layout->addWidget(FileName);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtOk = new QPushButton(QStringLiteral("OK"), this);
    BtOk->setObjectName(QStringLiteral("BtOk"));
    // With autoDefault off, neither button becomes the dialog's default button for Return.
    BtOk->setAutoDefault(false);
    BtCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));
    BtCancel->setAutoDefault(false);
    buttons->addWidget(BtOk);
    buttons->addWidget(BtCancel);
    layout->addLayout(buttons);
    connect(BtOk, &QPushButton::clicked, this, &TInputName::BtOkClick);
    connect(BtCancel, &QPushButton::clicked, this, &TInputName::reject);
}

QString TInputName::fileName() const
{
    return FileName->text();
}

bool TInputName::eventFilter(QObject *watched, QEvent *event)
{
    // Return in the name moves on to the buttons rather than closing the window.
    if (watched == FileName && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TInputName::BtOkClick()
{
    // An empty name shows Msg16 and returns without closing the dialog or renaming anything.
    if (FileName->text().isEmpty()) {
        VTMessageBox::information(VTMessages::Msg16, VTMessageBox::OK, VTCommon::mrOK, this);
        return;
    }
    // The document is renamed before done(), and only when applyToDocument was set and a document
    // was given.
    if (m_apply && m_saveObj)
        m_saveObj->setFileName(FileName->text());
    done(VTCommon::mrOK);
}

// Escape, the window's close box and Cancel all reach reject(), so every one of them returns
// mrCancel instead of QDialog's Rejected.
void TInputName::reject()
{
    done(VTCommon::mrCancel);
}
