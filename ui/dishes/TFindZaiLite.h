#pragma once

#include <QFrame>
#include <QSqlDatabase>

class QAbstractItemModel;
class QLineEdit;
class QListView;
class QSortFilterProxyModel;
class TComboZmst;

// The lookup pop-up of the food editor: a small frame under the food-number cell listing every food
// of the lookup view, positioned on the food whose number is being typed, with its own name search
// (placeholder "材料名検索"). Enter or a double-click hands the selected food to the editor
// (foodChosen); Esc goes back to the food it was opened on (BCode) and asks to be hidden (escaped).
//
// A child of the editor window; foods must outlive it.
class TFindZaiLite : public QFrame
{
    Q_OBJECT
public:
    TFindZaiLite(TComboZmst *foods, QSqlDatabase db, QWidget *useForm);

    // Shows the pop-up under cell (in the editor's coordinates), positioned on pecNo.
    void ShowLookUp(int pecNo, const QRect &cell);
    // Places it under cell, kept within the editor's height.
    void MoveLookUp(const QRect &cell);
    // Positions on the food for a typed number (see TComboZmst::CodeZaiFilter); returns it.
    int CodeZaiFilter(const QString &text, int pecNo);
    // Positions on pecNo; BCode := pecNo.
    void PecNoZaiFilter(int pecNo);
    // The food the pop-up shows, 0 when none.
    int currentPecNo() const;

    QListView *list() const { return m_list; }
    QLineEdit *searchBox() const { return m_search; }

    // The food the pop-up returns to.
    int BCode = 0;

signals:
    void foodChosen(int pecNo);
    void escaped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void select(int pecNo);
    void nameFilter(const QString &text);
    void choose();
    bool filtering() const;
    void showAllFoods();
    void setListModel(QAbstractItemModel *model);

    TComboZmst *m_foods;
    QSqlDatabase m_db;
    QSortFilterProxyModel *m_proxy = nullptr;
    QListView *m_list;
    QLineEdit *m_search;
};
