#pragma once

#include "ui/dishes/TListRy.h"

class QPushButton;

// The dish finder of a menu editor: browses and searches the dish library and adds copies of the
// chosen dishes to the editor's menu ("追加" or a double-click), as if they had been dragged onto
// the editor's list. Nothing in the library can be changed from here. The window closes with its
// editor.
class TRyFinder : public TListRy
{
    Q_OBJECT
public:
    // owner: the editor window (a library window of its menu's dishes) whose caption and place the
    // finder takes after.
    TRyFinder(TRyouriFiles *dishes, QWidget *owner);

    QWidget *owner() const { return m_owner; }
    QAction *addRyAction() const { return AddRy; }
    QPushButton *addButton() const { return BitBtn12; }

public slots:
    void AddRyExecute();

signals:
    // The chosen dishes were added to the owner's menu (it marks itself changed).
    void dishesAdded(int count);
    // The finder is closing (the owner forgets it).
    void RyFinderClose();

protected:
    void SelectionChanged() override;
    void closeEvent(QCloseEvent *event) override;

    QPointer<QWidget> m_owner;
    QAction *AddRy;
    QPushButton *BitBtn12;
};
