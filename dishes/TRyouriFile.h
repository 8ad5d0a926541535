#pragma once

#include "dishes/TNutrition.h"
#include "dishes/TRyData.h"
#include "documents/TVTFile.h"
#include "documents/VTOpenStamp.h"

class QSqlQuery;
class TRyExportFile;

// A dish of the dish library: ingredient lines with amounts in their units, servings, memo, and the
// nutrient values per serving that the library view yields for it. Stored in the registry table
// (Ry_Lib) and the line table (Ry_Lib_s); every save replaces the dish's rows in one transaction.
//
// Failures are logged with their fixed lines, roll back what they began and leave the stored dish as
// it was; lastError() says why.
class TRyouriFile : public TVTFile
{
public:
    explicit TRyouriFile(const TFileInfo &info);
    ~TRyouriFile() override;

    QString EditWindowCaption() const override;
    std::unique_ptr<ClipRecord> SendData() const override;
    bool DeleteData() override;
    // While open: appends the lines to the editor's list (EditData).
    bool Load() override;
    // Appends the stored lines, in their order and in their units, to lines. Lines whose unit row or
    // ingredient is missing from the master are left out.
    virtual bool LoadLines(TRyData &lines);
    // The lines an editor opens with: LoadLines, except where a kind keeps lines whose unit is gone
    // (marked UnitMissing) so that the editor can show them and a save does not drop them unseen.
    virtual bool LoadEditLines(TRyData &lines) { return LoadLines(lines); }
    // Also takes the change stamp (TakeOpenStamp) before it loads the lines.
    void Open(QObject *owner) override;
    // Saves the editor's lines (EditData) with the current servings.
    bool Save() override;
    // Replaces the stored dish with these lines (positions renumbered 0..n-1) and the servings text,
    // which must be an integer; then refreshes the values from the view and registers the dish.
    virtual bool SaveLines(const TRyData &lines, const QString &servingsText);
    bool ReceiveDB(TVTFile *recFolder, const ClipRecord &rec) override;

    // Another program changed the stored dish after it was opened here: a save of the library's dish
    // opened in an editor then stores nothing and returns false with ChangedByOthers() true. The
    // comparison runs inside the save's transaction (on a server the dish's row is locked for it).
    bool ChangedByOthers() const { return m_openStamp.changedByOthers(); }
    // Notes what is stored of the dish as the editor opens it, for its saves to compare with. Only a
    // dish of the library itself (one inside a set menu keeps its rows elsewhere); call it before the
    // lines are read, so that a change landing in between is seen at the save, never missed.
    void TakeOpenStamp();
    // TakeOpenStamp, then Load: both read from one state of the stored dish. False when the lines
    // cannot be read (lastError()).
    [[nodiscard]] bool LoadStamped();
    // The next save writes over the other program's change (the user said so).
    void OverwriteOthers() { m_openStamp.overwriteOthers(); }
    // What is stored of the dish (registry row but name and folder, and the lines) reduced to a
    // digest; a dish not stored has its own. lock: on a server, lock the registry row until the transaction ends.
    [[nodiscard]] bool StoredStamp(QByteArray *stamp, bool lock);

    bool FileExport(const QString &expDir, QString *writtenPath = nullptr) override;
    // Re-reads servings, memo and nutrient values of this dish from the library view.
    virtual bool RefreshNutrition();

    // Value of the nutrient column field (exact spelling); 0 when there is no such column. Reads the
    // values first when they are pending.
    double Get(const QString &field) const;
    // Sets it; nothing when there is no such column.
    void Put(const QString &field, double value);
    // Takes ownership.
    void AddNutrition(Nutritions *value);
    // The values in catalogue order, read first when they are pending.
    const TNutrition &Nuts() const;
    // Sets the value at a catalogue position (the library load reads the columns in that order).
    void PutAt(int index, double value);

    // A library read without the nutrient values (they sum every line of every food) marks its
    // dishes pending; the values are read from the library view when first asked for, or for many
    // dishes at once by the library (TRyouriFiles::LoadNutrients).
    bool NutrientsPending() const { return m_nutsPending; }
    void setNutrientsPending(bool pending) { m_nutsPending = pending; }
    // Reads pending values now; false (logged, lastError) when the view cannot be read, and the
    // values stay 0. A dish no longer stored keeps 0.
    [[nodiscard]] bool LoadNutrients();

    int Servings() const { return Ninzu; }
    void setServings(int n) { Ninzu = n; }
    QString Memo() const { return memo; }
    void setMemo(const QString &m) { memo = m; }

    // The editor's lines while it is open (owned by the editor).
    TRyData *EditData = nullptr;

protected:
    // The columns a paste copies from the source's Info tail, in order.
    virtual QString infoColumns() const;
    // Deletes the registry row and the lines in one unit of work; execLine is the failure line of a statement.
    bool deleteRows(const QString &execLine);
    // baseWeightText nullptr: the row keeps no base weight (the dish of the base edition).
    bool saveRows(const TRyData &lines, const QString &servingsText, const QString *baseWeightText);
    bool readViewRow(bool withBaseWeight);
    // Runs the library view's query for this dish; false (error set) when it cannot.
    bool openViewRow(VTConnection *con, const QString &openLine, QSqlQuery *q);
    // Reads back name, date, type and memo of the registry row after a paste.
    bool readRegistryRow();
    // Builds the export file contents: header, information record with base weight kijun, the lines in
    // grams, the ingredients and their units.
    bool buildExport(double kijun, TRyExportFile &file);
    bool writeExport(const QString &expDir, double kijun, QString *writtenPath);
    virtual void takeBaseWeight(double kijun) { Q_UNUSED(kijun); }

    int Ninzu = 0;
    QString memo;

private:
    // Nutrient columns of a library view row into the values; false when one is NULL or unreadable.
    bool readNutrientColumns(const QSqlQuery &q, const QString &readLine);

    TNutrition &values() const;

    mutable TNutrition m_nuts;
    // The change stamp read when the editor opened the dish (empty: none was taken).
    VTOpenStamp m_openStamp;
    mutable bool m_nutsMade = false;
    bool m_nutsPending = false;
};
