#pragma once

// Drives modal windows in tests: answers message boxes and file dialogs as they appear.

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <memory>

// Answers the next message boxes, in order, with the given buttons; the texts shown are collected.
class MessageBoxAnswerer : public QObject
{
public:
    explicit MessageBoxAnswerer(QList<QMessageBox::StandardButton> answers)
        : m_answers(std::move(answers))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this]() { poll(); });
        m_timer.start();
    }
    QStringList texts;
    bool done() const { return m_answers.isEmpty(); }

private:
    void poll()
    {
        if (m_answers.isEmpty())
            return;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (box && box->isVisible() && !m_seen.contains(box)) {
                m_seen.append(box);
                QString t = box->text();
                texts.append(t.replace(u'\n', u'\r'));
                const QMessageBox::StandardButton b = m_answers.takeFirst();
                QAbstractButton *button = box->button(b);
                if (button)
                    button->click();
                else
                    box->reject();
                return;
            }
        }
    }
    QList<QMessageBox::StandardButton> m_answers;
    QList<QPointer<QMessageBox>> m_seen;
    QTimer m_timer;
};

// Answers the next file dialog with a path, a folder for a folder dialog (or cancels it when path is
// empty).
inline void answerFileDialog(const QString &path)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, path]() {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dlg = qobject_cast<QFileDialog *>(w);
            if (dlg && dlg->isVisible()) {
                timer->stop();
                timer->deleteLater();
                if (path.isEmpty()) {
                    dlg->reject();
                } else {
                    if (dlg->fileMode() == QFileDialog::Directory) {
                        // A folder is chosen by going into it.
                        dlg->setDirectory(path);
                    } else {
                        dlg->selectFile(path);
                        // selectFile leaves the name box alone while it has the focus.
                        if (auto *name = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                            name->setText(path.section(u'/', -1));
                    }
                    QMetaObject::invokeMethod(dlg, "accept");
                }
                return;
            }
        }
    });
    timer->start();
}
