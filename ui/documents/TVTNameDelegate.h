#pragma once

#include <QStyledItemDelegate>

// Edits document names in place in the library windows: the editor takes the keys of the name key
// filter away, the rest of the editing is the standard one.
class TVTNameDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TVTNameDelegate(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *editor, QEvent *event) override;
};
