#pragma once

#include "calculation/TCalcFlags.h"
#include "ui/dishes/TEditRyouri.h"

class QMenu;
class TKyoRyouriFile;

// "食品作成": the food editor of this edition, for a food of the food library and for a food inside a
// set menu (its save button then reads "食品登録" and its questions speak of the set menu). Adds the
// base weight, the totals of the net and prepare amounts, and the calculation and report commands,
// which fill the calculation table from the lines on screen first.
class TKyoEditRyouri : public TEditRyouri
{
    Q_OBJECT
public:
    enum ReportKind { rkMeisai3, rkMeisai, rkZai, rkEiyou };

    TKyoEditRyouri(TKyoRyouriFile *file, QWidget *parent = nullptr);

    // Opens file in its editor: brings the food's editor to the front when it has one, otherwise
    // creates it (in frame's window area when frame is the main window), loads the lines and shows
    // it. Returns the editor, or nullptr when the lines cannot be read (the user has been told).
    //
    // A dietitian opens food after food: the last editor closed is kept hidden (one for the program)
    // and made over for the next food of the same library instead of building a window again.
    static TKyoEditRyouri *OpenFile(TKyoRyouriFile *file, QWidget *frame);
    // The kept editor, if any, and its disposal (its library going away disposes of it too).
    static TKyoEditRyouri *keptEditor();
    static void discardKept();

    void LoadFileData() override;
    void documentDestroyed() override;

    double baseWeight() const { return FBaseWeight; }
    QLineEdit *baseWeightEdit() const { return BaseWeightEdit; }
    QLabel *netTotalLabel() const { return NetTotal; }
    QLabel *prepareTotalLabel() const { return PrepareTotal; }
    QPushButton *calcButton() const { return CalcBtn; }
    QPushButton *meisaiButton() const { return MeisaiBtn; }
    QPushButton *zaiButton() const { return ZaiBtn; }
    QPushButton *eiyouButton() const { return EiyouBtn; }

    // Fills the calculation table with the lines on screen, in grams per serving; false (logged,
    // table unchanged) on failure.
    [[nodiscard]] bool fillCalcTable(bool forPrint, QString *error);

protected:
    QString nameMissingText() const override { return QStringLiteral("食品名を入力してください。"); }
    bool ValidateMore() override;
    bool CheckDocumentRules() override;
    QString saveQuestion() const override;
    QString closeQuestion() const override;
    bool storeDocument() override;
    void linesChanged() override;
    void closeAccepted(bool documentGone) override;

private:
    // The kept editor when it can take file (same library, current lookup list), made over for it.
    static TKyoEditRyouri *takeKept(TKyoRyouriFile *file);
    void reuseFor(TKyoRyouriFile *file);
    bool insideSetMenu() const;
    void baseWeightLeft();
    void CalcExecute();
    void ReportExecute(ReportKind kind);
    void showCalculation();
    // The document and headings the calculation window and the reports show.
    TCalcFlags calcFlags() const;
    void printReport(ReportKind kind);

    TKyoRyouriFile *KyoRyFile;
    double FBaseWeight = 100.0;
    QLineEdit *BaseWeightEdit;
    QLabel *NetTotal;
    QLabel *PrepareTotal;
    QPushButton *CalcBtn;
    QPushButton *MeisaiBtn;
    QPushButton *ZaiBtn;
    QPushButton *EiyouBtn;
    QMenu *MeisaiMenu = nullptr;
    QMetaObject::Connection m_keptGuard;
};
