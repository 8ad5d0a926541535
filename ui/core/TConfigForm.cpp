/*
 * Builds the settings dialog from the nutrient catalogue and the program object, and writes the
 * choices back when the dialog ends. The constructor adds one checkable row per catalogue entry,
 * in catalogue order, and checks the radio buttons from the program's current print-date and basis
 * settings. Save later pairs rows with entries by index. Both done() and closeEvent() go through
 * saveOnce, so Save runs and closedAndSaved is emitted a single time whichever way the dialog
 * ends.
 */
#include "ui/core/TConfigForm.h"

#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

TConfigForm::TConfigForm(TVortana *app, TNutritionPropertys *catalogue, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
    , m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("ConfigForm"));
    setWindowTitle(QStringLiteral("設定"));
    auto *layout = new QVBoxLayout(this);
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(tabs);

    auto *nutrients = new QWidget(tabs);
    auto *nl = new QVBoxLayout(nutrients);
    nl->addWidget(new QLabel(QStringLiteral("材料栄養素計算\u3000表示栄養素"), nutrients));
    auto *heading = new QLabel(QStringLiteral("栄養素"), nutrients);
    heading->setObjectName(QStringLiteral("lblNutrientColumn"));
    nl->addWidget(heading);
    m_list = new QListWidget(nutrients);
    m_list->setObjectName(QStringLiteral("CheckListBox1"));
    m_list->setMinimumWidth(150);
    // Rows are added in catalogue order, because Save matches row i to entry i.
    for (const NutritionProperty *p : *catalogue) {
        // With the unit: "エネルギー (kcal)" and "エネルギー (kJ)" are told apart.
        auto *item = new QListWidgetItem(p->NameWithUnit(), m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(p->Visible ? Qt::Checked : Qt::Unchecked);
    }
    nl->addWidget(m_list);
    tabs->addTab(nutrients, QStringLiteral("食品標準成分表2020"));

    auto *print = new QWidget(tabs);
    auto *pl = new QVBoxLayout(print);
    auto *dateGroup = new QGroupBox(QStringLiteral("帳票へ印刷日を出力"), print);
    auto *dl = new QVBoxLayout(dateGroup);
    m_printYes = new QRadioButton(QStringLiteral("する"), dateGroup);
    m_printNo = new QRadioButton(QStringLiteral("しない"), dateGroup);
    dl->addWidget(m_printYes);
    dl->addWidget(m_printNo);
    (app->PrintDate() ? m_printYes : m_printNo)->setChecked(true);
    pl->addWidget(dateGroup);
    m_basis = new QGroupBox(QStringLiteral("材料データの廃棄率、単位重量が変更された際の計算"), print);
    m_basis->setObjectName(QStringLiteral("GroupBoxBasis"));
    auto *bl = new QVBoxLayout(m_basis);
    m_basisNet = new QRadioButton(QStringLiteral("正味量を基準に計算する"), m_basis);
    m_basisPrepare = new QRadioButton(QStringLiteral("準備量を基準に計算する"), m_basis);
    bl->addWidget(m_basisNet);
    bl->addWidget(m_basisPrepare);
    (app->CalcSyoumi() ? m_basisNet : m_basisPrepare)->setChecked(true);
    // The group is hidden, but its buttons are still checked from the program here and read back
    // by Save. The stored basis therefore keeps its current value.
    m_basis->setVisible(false);
    pl->addWidget(m_basis);
    pl->addStretch();
    tabs->addTab(print, QStringLiteral("印刷設定"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("閉じる"));
    // The Close button ends through close(), and so through closeEvent, rather than through
    // done().
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    layout->addWidget(buttons);
    resize(440, 560);
}

bool TConfigForm::Save()
{
    // The loop stops at the shorter of the two counts, so a surplus row or entry is left
    // unchanged.
    for (int i = 0; i < m_catalogue->Count() && i < m_list->count(); ++i)
        m_catalogue->Get(i)->Visible = m_list->item(i)->checkState() == Qt::Checked;
    bool ok = true;
    // Without a writable connection only the in-memory flags change, and the result stays true.
    if (m_app->RWCon())
        ok = m_catalogue->SaveVisibility(*m_app->RWCon());
    m_app->setPrintDate(m_printYes->isChecked());
    m_app->setCalcSyoumi(m_basisNet->isChecked());
    return ok;
}

void TConfigForm::saveOnce()
{
    if (!m_saved) {
        m_saved = true;
        // m_saved is set before Save runs, so a second close, even one arriving during Save,
        // neither stores nor signals again.
        emit closedAndSaved(Save());
    }
}

void TConfigForm::done(int result)
{
    saveOnce();
    QDialog::done(result);
}

void TConfigForm::closeEvent(QCloseEvent *event)
{
    saveOnce();
    QDialog::closeEvent(event);
}
