#pragma once

#include "menus/TKoFile.h"

#include <QObject>

#include <memory>

class TKyoKo_RyouriFiles;

// A set menu of the set-menu library (type 7): a flat, ordered list of foods, each a private copy of
// a food with its servings, base weight, memo and lines, stored in the menu tables with meal slot 0.
// As a menu, it is edited in the work tables and Save copies them back.
class TKyoKoFile : public TKoFile
{
public:
    explicit TKyoKoFile(const TFileInfo &info);

    QString EditWindowCaption() const override;
    // The foods of the set menu as they stand in the work tables (reloaded from the stored set menu
    // first unless it is open or edited). The caller owns the collection; it must not outlive this
    // set menu. nullptr (lastError()) when the work rows cannot be loaded or read.
    std::unique_ptr<TKyoKo_RyouriFiles> GetRyourifiles(QObject *parent = nullptr);
    // Writes the ".VTS" file of the stored set menu (unsaved edits are not in it) into expDir,
    // atomically; *writtenPath gets its path. Lines whose unit or ingredient is missing from the
    // master, or whose food row is missing, are left out.
    bool FileExport(const QString &expDir, QString *writtenPath = nullptr) override;
    bool InsertCalcTable() override;

    QString WorkTbl() const override { return QStringLiteral("w_ko_Lib_Ry"); }
    QString WorkTbl_s() const override { return QStringLiteral("w_Ko_Lib_Ry_s"); }

protected:
    QString dishColumns() const override;
    QString kindName() const override { return QStringLiteral("TKyoKoFile"); }
    // The ".VTS" file of the stored set menu.
    bool buildExport(QByteArray &out) override;
};
