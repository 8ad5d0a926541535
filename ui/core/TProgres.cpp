#include "ui/core/TProgres.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TProgres::TProgres(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Progres"));
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ProgrBar = new QProgressBar(this);
    ProgrBar->setObjectName(QStringLiteral("ProgrBar"));
    ProgrBar->setTextVisible(false);
    layout->addWidget(Label1);
    layout->addWidget(ProgrBar);
    setMinimumWidth(360);
    // While a long operation runs, the rest of the program takes no input: the window that started
    // it cannot be closed under it, nor another operation begun.
    setWindowModality(Qt::ApplicationModal);
}

void TProgres::keyPressEvent(QKeyEvent *event)
{
    // Esc would hide the window of an operation that goes on.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TProgres::SetMaxValue(int n)
{
    ProgrBar->setMaximum(n);
}

void TProgres::SetFormCaption(const QString &text)
{
    setWindowTitle(text);
}

void TProgres::SetLabelCaption(const QString &text)
{
    Label1->setText(text);
    QApplication::processEvents();
}

void TProgres::ResetVal()
{
    ProgrBar->setValue(0);
}

void TProgres::IncValue()
{
    ProgrBar->setValue(qMin(ProgrBar->value() + 1, ProgrBar->maximum()));
    QApplication::processEvents();
}

void TProgres::SetValue(int n)
{
    ProgrBar->setValue(qBound(ProgrBar->minimum(), n, ProgrBar->maximum()));
    QApplication::processEvents();
}

int TProgres::GetValue() const
{
    return ProgrBar->value();
}

int TProgres::maxValue() const
{
    return ProgrBar->maximum();
}

QString TProgres::labelCaption() const
{
    return Label1->text();
}

void TProgres::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ResetVal();
}
