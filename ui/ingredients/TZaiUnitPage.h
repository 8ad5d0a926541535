#pragma once

#include "ingredients/TTaniRec.h"

#include <QList>
#include <QWidget>

class QPushButton;
class QTableWidget;

// The unit list of the ingredient editor ("その他"): one row per unit in display order with its name
// and grams; add and edit through the unit dialog, delete (never "g" or "kg", nor a unit that stored
// lines use), up and down (Alt+Up, Alt+Down). The units are stored with the food.
class TZaiUnitPage : public QWidget
{
    Q_OBJECT
public:
    explicit TZaiUnitPage(QWidget *parent = nullptr);

    void setUnits(const QList<TTaniRec> &units);
    QList<TTaniRec> units() const { return m_units; }
    // The stored food the units belong to (0: none yet); used to find units that lines use.
    void setPecNo(int pecNo) { m_pecNo = pecNo; }

    QTableWidget *grid() const { return StringGrid1; }
    QPushButton *addButton() const { return BtnAdd; }
    QPushButton *deleteButton() const { return BtnDel; }
    QPushButton *upButton() const { return BtnUp; }
    QPushButton *downButton() const { return BtnDown; }

public slots:
    void AddOrEdit();
    void DeleteUnit();
    void MoveUp();
    void MoveDown();

signals:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Fill(int selectRow);
    void UpdateButtons();
    int currentRow() const;

    QList<TTaniRec> m_units;
    int m_pecNo = 0;
    QTableWidget *StringGrid1;
    QPushButton *BtnAdd;
    QPushButton *BtnDel;
    QPushButton *BtnUp;
    QPushButton *BtnDown;
};
