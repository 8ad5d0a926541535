/*
 * Shows the borderless title window while start-up runs: a large title, a message line and a
 * progress bar that the start sequence advances one step at a time. ShowMessage runs pending
 * events, so the new text appears even while the sequence keeps the event loop busy.
 */
#include "ui/core/TKyofrmTitle.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

TKyofrmTitle::TKyofrmTitle(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("KyofrmTitle"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Vortana V3 栄養計算編"), this);
    QFont f = title->font();
    f.setPointSize(f.pointSize() * 2);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title, 1);
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    layout->addWidget(lblMessage);
    Prog = new QProgressBar(this);
    Prog->setObjectName(QStringLiteral("Prog"));
    Prog->setTextVisible(false);
    // Seven steps, unless the caller changes the maximum with setMaximum or extendMaximum.
    Prog->setRange(0, 7);
    Prog->setValue(0);
    layout->addWidget(Prog);
    resize(420, 220);
    // Centres the window using the size set just above: at 420 by 220 on a 1920 by 1080 screen,
    // the top-left corner lands at (750, 430).
    if (const QScreen *s = QApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

void TKyofrmTitle::ShowMessage(const QString &mes)
{
    lblMessage->setText(mes);
    QApplication::processEvents();
}

void TKyofrmTitle::setMaximum(int max)
{
    Prog->setMaximum(max);
}

void TKyofrmTitle::extendMaximum(int by)
{
    Prog->setMaximum(Prog->maximum() + by);
}

void TKyofrmTitle::step()
{
    // The value never passes the maximum: with a maximum of 7 and a value of 7, another step
    // leaves it at 7.
    Prog->setValue(qMin(Prog->value() + 1, Prog->maximum()));
}

int TKyofrmTitle::position() const
{
    return Prog->value();
}

QString TKyofrmTitle::message() const
{
    return lblMessage->text();
}
