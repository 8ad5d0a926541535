#pragma once

#include "documents/TZaiRecord.h"
#include "documents/TtanRecord.h"
#include "documents/VTExportHeader.h"
#include "menus/TKoExportRefusal.h"
#include "menus/TKoRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The contents of a menu export file (".VTM", type 3): the header, the menu's record (tag 0), its
// dishes (tag 1), their lines (tag 2), the ingredients (tag 3) and their units (tag 4). toBytes()
// writes them in that order; parse() reads a file from untrusted bytes, without a database (the import
// and any other reader of these files start from it).
class TKoExportFile : public TKoExportRefusal
{
public:
    // Another program, another kind of document, or damaged (message 41).
    static constexpr Refusal rfNotAMenuFile = rfNotOurFile;

    VTExportHeader header;
    bool hasInfo = false;
    TKoInfoRecord info;
    QList<TKoRInfoRecord> dishes;
    QList<TKoDataRecord> lines;
    QList<TZaiRecord> zai;
    QList<TtanRecord> tan;

    QByteArray toBytes() const;

    // Accepts only a menu file of this program and version whose records all fit and hold finite
    // numbers; whose dishes belong to the menu of the file, each once under a code above 0 in a meal
    // slot other than 0, with at least one serving; whose lines each belong to one of those dishes in
    // its slot and name an ingredient the file carries; without duplicate ingredients or units, with
    // positive unit weights, and whose names and amounts obey the document rules. A later menu record
    // replaces an earlier one; a file without one yields an empty name.
    bool parse(const QByteArray &bytes);
    bool readFile(const QString &path);

private:
    bool check();
};
