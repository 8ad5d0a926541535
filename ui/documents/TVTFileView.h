#pragma once

#include <QTreeWidget>

class TBaseFileForm;

// The folder tree and the document list of a library window. Dragging and dropping is the window's
// business: the view hands the start of a drag and every drag event over to it.
class TVTFileView : public QTreeWidget
{
    Q_OBJECT
public:
    enum Role { Tree, List };

    TVTFileView(Role role, TBaseFileForm *owner, QWidget *parent);

    Role role() const { return m_role; }
    // A name is being edited in place.
    bool isEditing() const { return state() == EditingState; }

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    Role m_role;
    TBaseFileForm *m_owner;
};
