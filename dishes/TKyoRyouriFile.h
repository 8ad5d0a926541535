#pragma once

#include "dishes/TRyouriFile.h"

// A food of the food library: a dish with a base weight (kijun, grams). Foods are type 8; the food
// library also holds dishes of type 4 taken over from the base edition, as this class.
class TKyoRyouriFile : public TRyouriFile
{
public:
    explicit TKyoRyouriFile(const TFileInfo &info);

    QString EditWindowCaption() const override;
    std::unique_ptr<ClipRecord> SendData() const override;
    bool DeleteData() override;
    bool LoadLines(TRyData &lines) override;
    // Also the lines whose unit row is gone, with their stored unit code and amounts, marked
    // UnitMissing (0 g per unit, no unit name).
    bool LoadEditLines(TRyData &lines) override;
    // With the current base weight.
    bool SaveLines(const TRyData &lines, const QString &servingsText) override;
    // The base-weight text must be a number ("250", "250.5"); otherwise nothing is stored. Virtual:
    // a food kept elsewhere (inside a set menu) stores its lines in its own tables.
    virtual bool SaveLines(const TRyData &lines, const QString &servingsText, const QString &baseWeightText);
    bool FileExport(const QString &expDir, QString *writtenPath = nullptr) override;
    bool RefreshNutrition() override;
    // Fills the calculation table with the food's lines per serving: the editor's lines while it is
    // open, the stored ones otherwise.
    bool InsertCalcTable() override;

    double BaseWeight = 0;

protected:
    QString infoColumns() const override;
    void takeBaseWeight(double kijun) override { BaseWeight = kijun; }
};
