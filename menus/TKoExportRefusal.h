#pragma once

#include "documents/TZaiRecord.h"
#include "documents/TtanRecord.h"
#include "documents/VTExportHeader.h"

#include <QByteArray>
#include <QList>
#include <QString>

// What the menu and set-menu export files share: why a file was refused (the fixed message the window
// shows and the detail for the log), reading a whole file, the header check, and writing the ingredient
// and unit records at the end of a file.
class TKoExportRefusal
{
public:
    enum Refusal {
        rfNone,
        rfNotOurFile,   // another program, another kind of document, or damaged (message 41)
        rfOlderVersion, // message 49
        rfNewerVersion  // message 50
    };

    Refusal refusal() const { return m_refusal; }
    // The fixed message for the user (41, 49 or 50).
    QString refusalMessage() const;
    // What exactly is wrong, for the log and the command line.
    QString error() const { return m_error; }

protected:
    bool refuse(Refusal why, const QString &detail);
    void clearRefusal();
    // The whole file; one that cannot be read is refused.
    bool readBytes(const QString &path, QByteArray *bytes);
    // Accepts only a file of this program and version whose document type is type (what names the
    // kind in the detail, "a menu").
    bool checkHeader(const QByteArray &bytes, VTExportHeader *header, int type, const QString &what);
    static void appendIngredients(QByteArray &out, const QList<TZaiRecord> &zai, const QList<TtanRecord> &tan, char zaiTag,
                                  char tanTag);

private:
    Refusal m_refusal = rfNone;
    QString m_error;
};
