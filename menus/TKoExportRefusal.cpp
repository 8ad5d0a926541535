/*
 * Keeps why the last read of a menu or set-menu export file was refused and holds the steps those
 * file classes share. A derived parse calls clearRefusal first, then readBytes and checkHeader;
 * each failure records a refusal kind and a detail through refuse and returns false.
 * refusalMessage turns the kind into the fixed message for the user, while error() keeps the
 * detail.
 */
#include "menus/TKoExportRefusal.h"

#include "core/VTMessages.h"
#include "documents/VTExportFileReader.h"
#include "documents/VTImportServices.h"

QString TKoExportRefusal::refusalMessage() const
{
    // rfNotOurFile, and any value outside the enum, fall through to message 41.
    switch (m_refusal) {
    case rfNone: return QString();
    case rfOlderVersion: return VTMessages::Msg49;
    case rfNewerVersion: return VTMessages::Msg50;
    case rfNotOurFile: break;
    }
    return VTMessages::Msg41;
}

bool TKoExportRefusal::refuse(Refusal why, const QString &detail)
{
    // Returns false so that callers can fail with a single return refuse(...).
    m_refusal = why;
    m_error = detail;
    return false;
}

void TKoExportRefusal::clearRefusal()
{
    m_refusal = rfNone;
    m_error.clear();
}

bool TKoExportRefusal::readBytes(const QString &path, QByteArray *bytes)
{
    QString why;
    if (!VTExportFileReader::readBytes(path, bytes, &why))
        return refuse(rfNotOurFile, why);
    return true;
}

bool TKoExportRefusal::checkHeader(const QByteArray &bytes, VTExportHeader *header, int type, const QString &what)
{
    QString why;
    switch (VTImportServices::CheckExportHeader(bytes, header, &why)) {
    case VTImportServices::hcOk:
        break;
    case VTImportServices::hcOlderVersion:
        return refuse(rfOlderVersion, why);
    case VTImportServices::hcNewerVersion:
        return refuse(rfNewerVersion, why);
    case VTImportServices::hcNotOurs:
        return refuse(rfNotOurFile, why);
    }
    // A valid header of another document type is refused as not ours, naming the type found and
    // the kind expected.
    if (header->type != type)
        return refuse(rfNotOurFile, QStringLiteral("a document of type %1, not %2").arg(header->type).arg(what));
    return true;
}

void TKoExportRefusal::appendIngredients(QByteArray &out, const QList<TZaiRecord> &zai, const QList<TtanRecord> &tan, char zaiTag,
                                         char tanTag)
{
    for (const TZaiRecord &z : zai) {
        out.append(zaiTag);
        out.append(z.toBytes());
    }
    for (const TtanRecord &t : tan) {
        out.append(tanTag);
        out.append(t.toBytes());
    }
}
