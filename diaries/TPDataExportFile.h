#pragma once

#include "diaries/PData.h"
#include "diaries/TDiaryRecords.h"
#include "documents/TZaiRecord.h"
#include "documents/TtanRecord.h"
#include "documents/VTExportHeader.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The contents of a person export file (".VTP", type 5): the person (tag 0), its personal values
// (1), intake standards (2) and limits (3) with texts in UTF-16LE, then its diary (4), day menus (5),
// dishes (6) and lines (7) with texts in code page 932, the ingredients (8) and their units (9).
//
// parse() works on a byte buffer alone (no database) and checks the whole file before anything is
// taken from it: every record within the file, text fields terminated inside their fields, numbers
// finite, one person and at most one diary, every row belonging to them, days once each, every line
// belonging to a dish of the file and naming an ingredient the file carries, the names and amounts
// within what entry accepts.
class TPDataExportFile
{
public:
    VTExportHeader header;
    qint32 Code = 0;
    QString Name;
    bool hasData = false;
    PData data;                 // tag 1 (FileCode, FileName not used)
    TIBNutrition ib;
    TISNutrition is;
    bool hasDiary = false;
    TDiaryRecords::TDiaryRecord diary;
    QList<TDiaryRecords::TDKoInfoRecord> days;
    QList<TDiaryRecords::TDRInfoRecord> dishes;
    QList<TDiaryRecords::TDRDataRecord> lines;
    QList<TZaiRecord> zai;
    QList<TtanRecord> tan;

    static constexpr int PersonSize = 88;
    static constexpr int DataSize = 131176;
    static constexpr int IBSize = 64;
    static constexpr int ISSize = 32;

    QByteArray toBytes() const;
    // True when the bytes are a complete, consistent person file of this program and version.
    [[nodiscard]] bool parse(const QByteArray &bytes);
    [[nodiscard]] bool readFile(const QString &path);
    // The fixed message for the user (41 for a file that is no readable person file, 49, 50).
    QString refusalMessage() const { return m_message; }
    QString error() const { return m_error; }

    // The person's record fields, as the file holds them (for the writer and an independent reader).
    static QByteArray personRecord(qint32 code, const QString &name);
    static QByteArray dataRecord(qint32 person, const PData &d);
    static QByteArray ibRecord(qint32 person, const TIBEntry &e);
    static QByteArray isRecord(qint32 person, const TISEntry &e);

private:
    bool refuse(const QString &message, const QString &detail);
    bool check();
    QString m_message;
    QString m_error;
};
