/*
 * Dialog that asks the reference weight and returns it. The validator allows 0 to 999999.99 with
 * two decimals. normalise rewrites the text through TREiyouPrint::ParGramOnLeave, shown with two
 * decimals. "O K" normalises, stores the value in m_parGram and accepts. Ask runs the dialog
 * modally and returns m_parGram, which keeps its initial value unless "O K" is pressed.
 */
#include "ui/reports/TFrmParGram.h"

#include "reports/ReportFormat.h"
#include "reports/TREiyouPrint.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

TFrmParGram::TFrmParGram(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("栄養価一覧表"));
    auto *label = new QLabel(QStringLiteral("基準量"), this);
    m_input = new QLineEdit(ReportFormat::fixed(TREiyouPrint::DefaultParGram, 2), this);
    m_input->setAccessibleName(QStringLiteral("基準量"));
    m_input->setAlignment(Qt::AlignRight);
    auto *validator = new QDoubleValidator(0, 999999.99, 2, m_input);
    validator->setNotation(QDoubleValidator::StandardNotation);
    // The C locale makes the decimal separator '.' whatever the system locale.
    validator->setLocale(QLocale::c());
    m_input->setValidator(validator);
    label->setBuddy(m_input);
    auto *unit = new QLabel(QStringLiteral("g"), this);
    m_ok = new QPushButton(QStringLiteral("O K"), this);
    m_ok->setAccessibleName(QStringLiteral("O K"));
    // As the default button, "O K" is pressed by Return.
    m_ok->setDefault(true);

    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_input, 1);
    row->addWidget(unit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_ok, 0, Qt::AlignRight);

    connect(m_input, &QLineEdit::editingFinished, this, &TFrmParGram::normalise);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // Normalising first makes the stored value match the text shown.
        normalise();
        m_parGram = TREiyouPrint::ParGramOnLeave(m_input->text());
        accept();
    });
}

void TFrmParGram::normalise()
{
    m_input->setText(ReportFormat::fixed(TREiyouPrint::ParGramOnLeave(m_input->text()), 2));
}

double TFrmParGram::Ask(QWidget *parent)
{
    TFrmParGram dialog(parent);
    // The exec result is not needed: parGram holds 100 unless "O K" stored a value.
    dialog.exec();
    return dialog.parGram();
}
