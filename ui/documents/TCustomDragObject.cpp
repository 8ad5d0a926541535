/*
 * Writes and reads a drag's payload as space-separated ASCII text: a "VT1" tag, this process's id,
 * the source window's id, T or L for tree or list, then one code per document. read() accepts only
 * that exact shape, coming from this same process, and rejects the whole drag on any bad field.
 */
#include "ui/documents/TCustomDragObject.h"

#include <QCoreApplication>

namespace {
// A drag names at most this many documents; anything longer is not ours.
const qsizetype kMaxCodes = 100000;
}

TCustomDragObject::TCustomDragObject(quint64 sourceForm, bool fromTree, const QList<int> &codes)
{
    // With process id 4321, window 7 and codes 12 and 40 dragged from the list, the bytes are "VT1
    // 4321 7 L 12 40".
    QByteArray bytes = "VT1 " + QByteArray::number(QCoreApplication::applicationPid()) + ' '
                       + QByteArray::number(sourceForm) + ' ' + (fromTree ? 'T' : 'L');
    for (int c : codes)
        bytes += ' ' + QByteArray::number(c);
    setData(mimeType(), bytes);
}

QString TCustomDragObject::mimeType()
{
    return QStringLiteral("application/x-vortana-documents");
}

bool TCustomDragObject::read(const QMimeData *data, Payload *out)
{
    if (!data || !data->hasFormat(mimeType()))
        return false;
    const QList<QByteArray> parts = data->data(mimeType()).split(' ');
    // A drag with no codes still has its four header fields, so an empty code list passes this
    // check. The upper bound follows from kMaxCodes plus those four fields.
    if (parts.size() < 4 || parts.size() > kMaxCodes + 4 || parts[0] != "VT1")
        return false;
    bool ok = false;
    const qint64 pid = parts[1].toLongLong(&ok);
    if (!ok || pid != QCoreApplication::applicationPid())
        return false;
    Payload p;
    p.form = parts[2].toULongLong(&ok);
    if (!ok || (parts[3] != "T" && parts[3] != "L"))
        return false;
    p.fromTree = parts[3] == "T";
    for (qsizetype i = 4; i < parts.size(); ++i) {
        const int code = parts[i].toInt(&ok);
        // One bad code rejects the whole payload. out is written only at the end, so on any
        // failure it keeps what it held before.
        if (!ok)
            return false;
        p.codes.append(code);
    }
    *out = p;
    return true;
}
