#pragma once

#include "ingredients/TZaiSctQuery.h"

#include <QList>
#include <QWidget>

class QAction;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMdiSubWindow;
class QPushButton;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class TZaiListModel;

// "材料選択": foods of the ingredient master by food group, diabetes exchange group or kidney exchange
// group (one tab and tree each), narrowed by a name search, in a list with one column per nutrient.
// This class holds the lists; the maintenance commands (edit, delete, create, print, reassigning
// groups by dragging onto a tree) are the selection window's, the finder hides them.
class TZaiSctFrm : public QWidget
{
    Q_OBJECT
public:
    explicit TZaiSctFrm(QWidget *parent = nullptr);
    ~TZaiSctFrm() override;

    // Rebuilds the list with the current filter (after an ingredient editor saved).
    void Refresh();
    // Chooses the root of the tree of the current tab, which lists its foods under the search text.
    void ChooseRoot();
    // "検 索": the root of the current tab with the search text.
    void Search();

    // Record numbers of the selected foods, in list order.
    QList<int> SelectedPecNos() const;
    // Captions of the selected foods, in list order.
    QStringList SelectedCaptions() const;

    // The filter of the list now shown: PrtSQL, PrtSubTitle, the chosen node and the search.
    const TZaiSctQuery &query() const { return m_query; }
    QString PrtSubTitle() const { return m_query.SubTitle; }

    QTabWidget *tabControl() const { return TabControl1; }
    QTreeWidget *tree(TZaiSctQuery::Tab tab) const;
    QLineEdit *searchEdit() const { return Edit1; }
    QPushButton *searchButton() const { return FindBtn; }
    QTableView *listView() const { return ListView1; }
    TZaiListModel *listModel() const { return m_model; }
    QLabel *selectionLabel() const { return Label1; }

    // The column the list is sorted by (-1: food-number order) and whether ascending.
    int SortedCol = -1;
    bool IsUpperSort = true;

protected:
    // Puts the window into the frame (when there is one) under this caption.
    QMdiSubWindow *WindowCreate(const QString &caption);
    // Builds the three trees from the classification lists.
    void MakeTrees();
    // Selection changed: the label; subclasses add their commands.
    virtual void SelectionChanged();
    // Double-click or Enter on the list.
    virtual void ListActivated() {}
    // The Delete key on the list.
    virtual void ListDeleteKey() {}
    void NodeChosen(QTreeWidgetItem *item);
    void CreateList(const TZaiSctQuery &query);
    void HeaderClicked(int column);
    bool eventFilter(QObject *watched, QEvent *event) override;

    QTabWidget *TabControl1;
    QTreeWidget *TreeGun;
    QTreeWidget *TreeTou;
    QTreeWidget *TreeZin;
    QLineEdit *Edit1;
    QPushButton *FindBtn;
    QTableView *ListView1;
    TZaiListModel *m_model;
    QLabel *Label1;
    // The command row under the list; subclasses add their buttons to it.
    QHBoxLayout *m_buttonBar;
    TZaiSctQuery m_query;

private:
    void SizeColumns();
    void ResetSortIndicator();
};
