#pragma once

#include "documents/TVTFile.h"

#include <QDateTime>

class TDiKoFiles;

// A diary of the diary library: the registry row in Diary (with the day last selected), and one day
// menu per day that has an entry (D_Ko), their dishes (D_Ry) and lines (D_Ry_s). The same class serves
// the ordinary diary (type 2), the personal diary of a person (9) and the food-service diary (11).
//
// Every operation that writes is one unit of work on the library's connection (a savepoint inside a
// caller's transaction): a failure is logged with its fixed line, rolls back what it began and leaves
// lastError(). Names travel as bound values and are never put into SQL text.
class TDiFile : public TVTFile
{
public:
    explicit TDiFile(const TFileInfo &info);

    QString EditWindowCaption() const override;

    // The header row (dated now) and every edited day menu of days, all in one transaction: a diary is
    // never stored with some of its days changed and others not. days may be nullptr (header only).
    bool Save(TDiKoFiles *days);
    bool Save() override { return Save(nullptr); }
    // The registry row and every day menu, dish and line of the diary (work rows too).
    bool DeleteData() override;
    // The stored diary as SQL tails over codes only; nullptr for a folder.
    std::unique_ptr<ClipRecord> SendData() const override;
    // Pastes a copied diary under this new diary's code: every day with its date, dishes and lines.
    bool ReceiveDB(TVTFile *recFolder, const ClipRecord &rec) override;
    // A diary alone is not exported (it travels inside a person's file).
    bool FileExport(const QString &expDir, QString *writtenPath = nullptr) override;
    // Appends the diary's records (tags 4 to 9) from its stored rows to out.
    bool ExportRecords(QByteArray &out) const;

    QDateTime SelectDay;

protected:
    bool moveCodeRows(int from, int to, QString *error) override;
};
