#pragma once

#include "calculation/TCalcFlags.h"
#include "calculation/TCalcSheet.h"
#include "reports/gui/TPDFViewer.h"
#include "ui/calculation/TCalcGrid.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QComboBox;
class QFontMetrics;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TGunPrint;
class TTouPrint;
class TZinPrint;

// The calculation window ("集計表"): the food-group table and, for menus, the diabetes and kidney
// exchange tables of the calculation work table, on tabs, each with its print button; one copy button
// for the table on the front tab. The figures come from the report objects, which also print them;
// the texts from TCalcSheet. The window adds no arithmetic of its own.
//
// The editor that opened the window owns it in the sense of its lifetime: the window goes when the
// editor goes. Build() reads the work table once; later changes need a new calculation.
class TVTCalc : public QWidget
{
    Q_OBJECT
public:
    enum Tab { tbGroups, tbDiabetes, tbKidney };

    TVTCalc(QWidget *owner, const TCalcFlags &flags, QWidget *parent = nullptr);
    ~TVTCalc() override;

    // The show step: creates the report objects from the flags, builds the tabs and fills the grids.
    // Returns false when a table could not be read; problems() then says which and why (the tab
    // stays, with its heading only, and neither prints nor copies).
    bool Build();
    QStringList problems() const { return m_problems; }

    QWidget *owner() const { return m_owner; }
    int Ftype = 0;
    TCalcFlags Flags;
    bool Closed = false;

    QTabWidget *tabs() const { return m_tabs; }
    // The page of a table (nullptr when the document has no such table).
    QWidget *page(Tab tab) const { return m_pages[tab]; }
    TCalcGrid *grid(Tab tab) const { return m_grids[tab]; }
    QPushButton *printButton(Tab tab) const { return m_print[tab]; }
    QSpinBox *daySelector(Tab tab) const { return m_days[tab]; }
    QLabel *dateLabel(Tab tab) const { return m_dates[tab]; }
    QComboBox *basisSelector() const { return m_basis; }
    // The unit basis of the kidney table as its report prints it at the right.
    QLabel *basisLabel() const { return m_basisLabel; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *closeButton() const { return m_close; }

    const TGunPrint *GunPrint() const { return m_gun.get(); }
    const TTouPrint *TouPrint() const { return m_tou.get(); }
    const TZinPrint *ZinPrint() const { return m_zin.get(); }

    // The table of the front tab as the copy button puts it on the clipboard.
    QString CopyText() const;
    // The texts a tab shows.
    TCalcSheet Sheet(Tab tab) const;

    // A grid heading for a column room pixels wide in metrics: each line that is too wide is broken
    // once where both halves fit, preferring a break after "・" or a blank, else shortened with "…".
    static QString FitHeading(const QString &heading, const QFontMetrics &metrics, int room);

    // How a printed report is opened (default: the desktop's PDF viewer). For scripted runs.
    static void setPdfOpener(TPDFViewer::Opener opener);

    // Every calculation window that exists.
    static QList<TVTCalc *> windows();
    // Closes (later) the calculation windows of one document's window.
    static void closeWindowsOf(const QObject *owner);

protected:
    virtual std::unique_ptr<TTouPrint> CreateTouPrint() const;
    virtual std::unique_ptr<TZinPrint> CreateZinPrint() const;
    // Whether the document has the exchange tables.
    virtual bool HasExchangeTables() const;
    // Heading of the dish column of the exchange grids.
    virtual QString DishCaption() const { return QStringLiteral("料理名"); }
    // The column the copy of an exchange grid starts at, and whether the meal column is shown.
    virtual int ExchangeCopyFirstColumn() const { return 0; }
    virtual bool ShowsMealColumn() const { return true; }

    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *makePage(Tab tab);
    void fill(Tab tab);
    void dayChanged(Tab tab);
    void basisChanged(int index);
    void printTab(Tab tab);
    void copyTab();
    Tab currentTab() const;
    bool tableOk(Tab tab) const;

    QPointer<QWidget> m_owner;
    std::unique_ptr<TGunPrint> m_gun;
    std::unique_ptr<TTouPrint> m_tou;
    std::unique_ptr<TZinPrint> m_zin;
    QStringList m_problems;

    QTabWidget *m_tabs = nullptr;
    QWidget *m_pages[3] = {};
    TCalcGrid *m_grids[3] = {};
    QPushButton *m_print[3] = {};
    QSpinBox *m_days[3] = {};
    QLabel *m_dates[3] = {};
    QComboBox *m_basis = nullptr;
    QLabel *m_basisLabel = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_close = nullptr;
};
