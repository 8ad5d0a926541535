#pragma once

#include "diaries/PData.h"
#include "documents/TVTFile.h"

// A person of the person library (分析対象): the registry row in Parson with the code of the person's
// own diary, the personal values (ParsonalData) and the reference values (NutritionIB, NutritionIS).
// Every write is one unit of work; names travel as bound values only.
class TPDataFile : public TVTFile
{
public:
    explicit TPDataFile(const TFileInfo &info);

    QString EditWindowCaption() const override;
    // Fills the record and the two lists from the stored rows (defaults without a ParsonalData row);
    // *ibEmpty / *isEmpty tell whether the lists had no stored rows.
    bool Load(PData &data, TIBNutrition &ibn, TISNutrition &isn, bool *ibEmpty = nullptr, bool *isEmpty = nullptr) const;
    // Replaces the person's rows with the record and the lists in one transaction: a failed write
    // leaves the person as stored before. The document takes data.FileName as its name.
    bool Save(const PData &data, const TIBNutrition &ibn, const TISNutrition &isn);
    bool Save() override { return true; }
    bool DeleteData() override;
    std::unique_ptr<ClipRecord> SendData() const override;
    bool ReceiveDB(TVTFile *recFolder, const ClipRecord &rec) override;
    // Writes "<name>.VTP" into expDir: the person (texts in UTF-16LE) and then the diary's records.
    bool FileExport(const QString &expDir, QString *writtenPath = nullptr) override;
    bool BuildExport(QByteArray &out) const;

    int FDiaryCd = 0;
};
