#pragma once

#include "dishes/TRDataRecord.h"
#include "dishes/TRInfoRecord.h"
#include "documents/TZaiRecord.h"
#include "documents/TtanRecord.h"
#include "documents/VTExportHeader.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The contents of a food (".VTF", type 8) or dish (".VTR", type 4) export file: the header, the
// food's information record (tag 0), its lines (tag 1), the ingredients (tag 2) and their units
// (tag 3). toBytes() writes them in that order; parse() reads a file from untrusted bytes.
class TRyExportFile
{
public:
    // Why a file was refused: the fixed message the window shows for it.
    enum Refusal {
        rfNone,
        rfNotAFoodFile, // another program, another kind of document, or damaged (message 41)
        rfOlderVersion, // message 49
        rfNewerVersion  // message 50
    };

    VTExportHeader header;
    bool hasInfo = false;
    TRInfoRecord info;
    QList<TRDataRecord> lines;
    QList<TZaiRecord> zai;
    QList<TtanRecord> tan;

    QByteArray toBytes() const;

    // Accepts only a file of this program and version whose type is a food or a dish, whose records
    // all fit and hold finite numbers, whose lines all name an ingredient the file carries, without
    // duplicate ingredients or units, and with positive unit weights. A later information record
    // replaces an earlier one; a file without one yields an empty name and zero values.
    bool parse(const QByteArray &bytes);
    bool readFile(const QString &path);

    Refusal refusal() const { return m_refusal; }
    // The fixed message for the user (41, 49 or 50).
    QString refusalMessage() const;
    // What exactly is wrong, for the log and the command line.
    QString error() const { return m_error; }

private:
    bool refuse(Refusal why, const QString &detail);
    bool check();
    Refusal m_refusal = rfNone;
    QString m_error;
};
