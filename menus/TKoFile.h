#pragma once

#include "documents/TVTFile.h"
#include "documents/VTOpenStamp.h"

#include <QObject>

#include <memory>

class TKo_RyouriFiles;

// A menu of the menu library: a registry row in Ko_Lib, its dishes in Ko_Lib_Ry and their lines in
// Ko_Lib_Ry_s. A menu is edited only in the work tables (w_Ko_Lib_Ry, w_Ko_Lib_Ry_s, rows of several
// menus at once, told apart by Ko); Save copies them back.
//
// Every operation that writes runs as one unit of work on the library's connection (a savepoint
// when the caller has a transaction open): a failure is logged with its fixed line, rolls back what
// it began and leaves the stored menu and the work rows as they were; lastError() says why.
class TKoFile : public TVTFile
{
public:
    explicit TKoFile(const TFileInfo &info);

    QString EditWindowCaption() const override;
    // The stored menu (not the work rows) as SQL tails; nullptr for a folder.
    std::unique_ptr<ClipRecord> SendData() const override;
    // The registry row and, unless this is a folder, the stored dishes and lines and the work rows.
    bool DeleteData() override;
    // Removes the menu's rows from both work tables.
    bool DeleteForWorks();
    // Copies the stored dishes and their lines into the work tables, all or nothing. Lines without
    // their dish row stay behind (and disappear at the next save). Fails when work rows of the menu
    // are there already: call ReloadWorks() to replace them.
    bool LoadForWorks();
    // DeleteForWorks and LoadForWorks as one unit: the work rows become the stored menu.
    bool ReloadWorks();
    // Reloads the work rows, then marks the menu open in the editor owner. A menu whose work rows
    // cannot be loaded is not marked open (lastError() says why): saving it would store empty or
    // stale work rows over it.
    [[nodiscard]] bool OpenWorks(QObject *owner);
    // Another program changed the stored menu after it was opened here: a save of the menu open in an
    // editor then stores nothing and returns false with ChangedByOthers() true. The comparison runs
    // inside the save's transaction (on a server the menu's row is locked for it).
    bool ChangedByOthers() const { return m_openStamp.changedByOthers(); }
    // The next save writes over the other program's change (the user said so).
    void OverwriteOthers() { m_openStamp.overwriteOthers(); }
    // What is stored of the menu (registry row but name and folder, its dishes and their lines)
    // reduced to a digest; a menu not stored has its own. lock: on a server, lock the registry row
    // until the transaction ends.
    [[nodiscard]] bool StoredStamp(QByteArray *stamp, bool lock);
    // OpenWorks, for callers that look at Editing() afterwards.
    void Open(QObject *owner) override;
    // Replaces the stored menu with the work rows (header row dated now), then clears pEdited and
    // registers the menu in its collection. A menu without dishes stores its header row only.
    bool Save() override;
    // Pastes a copied menu under this new menu's code into recFolder: header, dishes and lines.
    bool ReceiveDB(TVTFile *recFolder, const ClipRecord &rec) override;
    // The meal slots and dishes of the menu as they stand in the work tables (reloaded from the stored
    // menu first unless it is open or edited). The caller owns the collection; it must not outlive
    // this menu. nullptr (lastError()) when the work rows cannot be loaded or read.
    std::unique_ptr<TKo_RyouriFiles> GetRyourifiles(QObject *parent = nullptr);
    // Writes the ".VTM" file of the stored menu (unsaved edits are not in it) into expDir,
    // atomically; *writtenPath gets its path. Lines whose unit or ingredient is missing from the
    // master, or whose dish row is missing, are left out.
    bool FileExport(const QString &expDir, QString *writtenPath = nullptr) override;
    // Fills the calculation table from the work rows, unsaved edits included.
    bool InsertCalcTable() override;

    virtual QString WorkTbl() const { return FWTblName; }
    virtual QString WorkTbl_s() const { return FWTbl_s; }

    // True while the work rows hold changes that are not saved.
    bool pEdited = false;

protected:
    // The columns of a dish row, in the order the copies between stored and work tables and a paste
    // use them (Ko first).
    virtual QString dishColumns() const;
    // The class name the failure lines of this kind begin with.
    virtual QString kindName() const { return QStringLiteral("TKoFile"); }
    // Reloads the work rows unless the menu is open or edited (unsaved edits survive).
    bool prepareWorks();
    bool tablesPlain() const;
    bool moveCodeRows(int from, int to, QString *error) override;
    // Appends the ingredient records (tag zaiTag) and their unit records (tag tanTag) of the
    // ingredients the subquery usedPecNos yields (bound with binds).
    bool writeIngredients(QByteArray &out, const QString &usedPecNos, const QVariantList &binds, char zaiTag, char tanTag);

    QString FWTblName = QStringLiteral("w_Ko_Lib_Ry");
    QString FWTbl_s = QStringLiteral("w_Ko_Lib_Ry_s");

    // The bytes of the export file of the stored menu.
    virtual bool buildExport(QByteArray &out);

private:
    // Only the library's own menus are compared (a diary's day keeps its rows elsewhere).
    bool keepsStamp() const { return InfoTbl == QStringLiteral("Ko_Lib"); }
    bool deleteWorkRows(const QString &failLine);
    // The stored dishes and their lines copied into the work tables (inside the caller's unit).
    bool copyToWorks();

    VTOpenStamp m_openStamp;
};
