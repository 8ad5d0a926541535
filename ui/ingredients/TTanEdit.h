#pragma once

#include "ingredients/TTaniRec.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// "単位登録": the dialog for one unit of a food (name of at most 5 characters, grams per unit). It
// reads and writes the caller's record in place. Opened by a food editor it stores the new unit at
// once (AddNewUnit); the ingredient editor's unit list keeps the record and stores it with the food.
class TTanEdit : public QDialog
{
    Q_OBJECT
public:
    // rec: the caller's record, not owned. storeAtOnce: OK adds the unit to the food's units (it must
    // be a new unit: rec->cd is handed out by the store); otherwise OK only fills the record.
    TTanEdit(TTaniRec *rec, bool storeAtOnce, QWidget *parent = nullptr);

    // Asks for a new unit of the food and stores it. True with *tanCd set when a unit was stored;
    // false when the person cancelled or the unit could not be stored (after saying so).
    static bool AddNewUnit(int pecNo, QWidget *parent, int *tanCd);

    QLineEdit *nameEdit() const { return Edit1; }
    QLineEdit *weightEdit() const { return Edit2; }
    QPushButton *okButton() const { return BitBtn1; }
    QPushButton *cancelButton() const { return BitBtn2; }

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void WeightExit();

    TTaniRec *pTanRec;
    bool m_storeAtOnce;
    QLineEdit *Edit1;
    QLineEdit *Edit2;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
};
