#pragma once

#include "ui/ingredients/TZaiSctFrm.h"

#include <QPointer>

// "材料検索": the ingredient finder of a food editor, captioned after its editor and placed beside
// it. It lists the foods as the selection window does, without its maintenance commands, and hands
// the chosen foods to the editor ("追加", a double-click or Enter). It closes with its editor.
class TZaiFinder : public TZaiSctFrm
{
    Q_OBJECT
public:
    // owner: the editor whose caption and place the finder takes after. When there is a frame the
    // finder puts itself into the frame's window area and shows itself beside the owner; without
    // one, show() it. It deletes itself when closed, and closes when the owner is destroyed.
    explicit TZaiFinder(QWidget *owner);

    QWidget *owner() const { return m_owner; }
    QPushButton *addButton() const { return BitBtn12; }
    QAction *addAction() const { return AddZai; }

public slots:
    // Emits foodsChosen with the selected foods (nothing when none is selected).
    void AddZaiExecute();

signals:
    // The chosen foods' record numbers, in list order.
    void foodsChosen(const QList<int> &pecNos);
    // The finder is closing (the editor forgets it).
    void finderClosed();

protected:
    void SelectionChanged() override;
    void ListActivated() override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<QWidget> m_owner;
    QAction *AddZai;
    QPushButton *BitBtn12;
    bool m_shownOnce = false;
    bool m_closedSent = false;
};
