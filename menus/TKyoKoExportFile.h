#pragma once

#include "documents/TZaiRecord.h"
#include "documents/TtanRecord.h"
#include "documents/VTExportHeader.h"
#include "menus/TKoExportRefusal.h"
#include "menus/TKyoKoInfoRecord.h"
#include "menus/TKyoKoRInfoRecord.h"
#include "menus/TKyoSDataRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The contents of a set-menu export file (".VTS", type 7): the header, the set menu's record
// (tag 0), its foods (tag 1), their lines (tag 2), the ingredients (tag 3) and their units (tag 4).
// toBytes() writes them in that order; parse() reads a file from untrusted bytes.
class TKyoKoExportFile : public TKoExportRefusal
{
public:
    // Another program, another kind of document, or damaged (message 41).
    static constexpr Refusal rfNotASetMenuFile = rfNotOurFile;

    VTExportHeader header;
    bool hasInfo = false;
    TKyoKoInfoRecord info;
    QList<TKyoKoRInfoRecord> foods;
    QList<TKyoSDataRecord> lines;
    QList<TZaiRecord> zai;
    QList<TtanRecord> tan;

    QByteArray toBytes() const;

    // Accepts only a set-menu file of this program and version whose records all fit and hold finite
    // numbers; whose foods belong to the set menu of the file, each once under a code above 0, with at
    // least one serving;
    // whose lines each belong to one of those foods and name an ingredient the file carries; without
    // duplicate ingredients or units, and with positive unit weights. The texts of the ingredient and
    // unit records are read in code page 932, or as UTF-16LE when a record was written that way. A
    // later set-menu record replaces an earlier one; a file without one yields an empty name.
    bool parse(const QByteArray &bytes);
    bool readFile(const QString &path);

private:
    bool check();
};
