#pragma once

#include <QList>
#include <QMimeData>

// What a drag between library windows carries: the documents' codes, the window they come from and
// whether they were dragged from its folder tree or its document list, under the program's own MIME
// type. Only the process that started the drag resolves it; a drop from another program or another
// running copy of this one is not one of ours.
class TCustomDragObject : public QMimeData
{
    Q_OBJECT
public:
    struct Payload
    {
        quint64 form = 0;      // the source window (TBaseFileForm::formId)
        bool fromTree = false; // dragged from the folder tree (else from the document list)
        QList<int> codes;      // in the order they were selected
    };

    TCustomDragObject(quint64 sourceForm, bool fromTree, const QList<int> &codes);

    static QString mimeType();
    // The payload of data, when it is a drag of this process's library windows.
    static bool read(const QMimeData *data, Payload *out);
};
