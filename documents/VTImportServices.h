#pragma once

#include "documents/TZaiRecord.h"
#include "documents/TtanRecord.h"

#include <QSet>
#include "documents/VTExportHeader.h"

#include <QList>
#include <QString>

#include <functional>

class VTConnection;

// The shared steps of every import of an export file: the version check of its header, and taking
// the ingredients and units it carries into the master. An ingredient of the file is the same as one
// of the master when food number and name are equal; the others are added under new record numbers,
// with their units.
//
// The work tables inportZmst and inporttan_m live in the main database. Each step that writes runs in
// a transaction of its own, or in a savepoint when the caller's transaction is open, so that a caller
// can make a whole import one unit of work. Failures are logged with their fixed lines and reported
// by the return value and lastError().
class VTImportServices
{
public:
    // newPecNo hands out fresh ingredient record numbers (the application object's NewPecNo).
    VTImportServices(VTConnection *con, std::function<int()> newPecNo);

    // Compares the file's major and minor version with the running program's (the revision is not
    // compared). Refused files get *message: message 49 for an older file, 50 for a newer one.
    static bool ChkFileVersion(const VTExportHeader &header, QString *message);

    enum HeaderCheck { hcOk, hcNotOurs, hcOlderVersion, hcNewerVersion };
    // Reads the header of an export file and checks its program code and version. *header gets the
    // header read; *why the reason of a refusal, for the caller to show beside its message.
    static HeaderCheck CheckExportHeader(const QByteArray &bytes, VTExportHeader *header, QString *why);
    // The ingredient and unit records of a file: no ingredient or unit carried twice, every unit
    // weighing more than 0. *ingredients gets the record numbers the file carries (for its lines).
    [[nodiscard]] static bool CheckIngredientRecords(const QList<TZaiRecord> &zai, const QList<TtanRecord> &tan,
                                                     QSet<qint32> *ingredients, QString *why);

    bool inportZstDelete();
    // Fills the work tables with the file's records and gives every ingredient its record number in
    // this database (NewPecNo), also in the unit rows.
    bool LoadZmst(const QList<TZaiRecord> &zai, const QList<TtanRecord> &tan);
    // Adds the ingredients the master does not have yet, with their units; every added ingredient
    // gets the units "g" (1) and "kg" (2) when the file did not carry them.
    bool inportZmst();

    QString lastError() const { return m_lastError; }

private:
    bool fail(const QString &logLine, const QString &detail);
    VTConnection *m_con;
    std::function<int()> m_newPecNo;
    QString m_lastError;
};
