#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

struct ClipRecord;
class TRyData;
class TRyExportFile;
class TRyouriFile;
class VTConnection;

// The work rows of the dishes of one menu-like document: each dish is a row of the dish work table,
// keyed by the owner's key columns and Code, and its lines are rows of the line work table keyed by
// the same columns and Ry, carrying the dish's meal slot. A menu keys its rows by Ko; a diary's day
// menu by Diary and Ko. Every change is one unit of work on the connection (a savepoint inside a
// caller's transaction) and every value is bound: names never become SQL text.
class TKoDishRows
{
public:
    TKoDishRows(VTConnection *con, const QString &dishTable, const QString &lineTable, const QStringList &keyColumns,
                const QVariantList &keyValues);

    // False when a table or key column is not a plain name, or the keys do not pair with their values.
    bool valid() const;

    // Deletes the dish row and its lines together.
    [[nodiscard]] bool deleteDish(int code, QString *error) const;
    // Deletes every dish row and line of the owner together.
    [[nodiscard]] bool deleteAll(QString *error) const;
    // Writes the dish's position within its slot. *found false (nothing written) when the dish has no
    // work row yet.
    [[nodiscard]] bool setSort(int code, int sortNo, bool *found, QString *error) const;
    // Writes the dish's name; *found as for setSort.
    [[nodiscard]] bool rename(int code, const QString &name, bool *found, QString *error) const;
    // Puts the dish and all its lines into another meal slot at position sortNo, together; *found as
    // for setSort.
    [[nodiscard]] bool moveToSlot(int code, int meal, int sortNo, bool *found, QString *error) const;
    // Scales the net amounts of the owner's lines whose column (Ry: one dish; Meal: one meal slot)
    // holds value to percent %, and recomputes their amounts to prepare by the refuse and cooking
    // ratios (QZmst); lines whose ingredient the master lacks stay as they are. A refuse ratio outside
    // 0..99.99 is not applied (100 would divide by zero).
    [[nodiscard]] bool scaleLines(double percent, const QString &column, int value, QString *error) const;
    // What a dish row holds besides its keys and code. kijun is written only where the dish has a
    // base weight (a food of a set menu).
    struct DishRow
    {
        int sortNo = 0;
        QString name;
        int ninzu = 1;
        std::optional<double> kijun;
        QDateTime mkDate;
        int meal = 0;
        QString memo;
    };
    // Which statement of saveDish failed, for the caller's fixed failure line.
    enum SaveStep { ssNone, ssDelete, ssDishRow, ssLinesOpen, ssLines, ssCommit };
    // Replaces the dish's row and lines (positions 0..n-1, in the dish's slot) as one unit.
    [[nodiscard]] bool saveDish(int code, const DishRow &row, const TRyData &lines, SaveStep *failed, QString *error) const;
    // The fixed failure line of a failed saveDish for the dish class kind ("TKoRyouriFile", ...).
    QString saveFailLine(const QString &kind, SaveStep step, const QString &dishName) const;
    // What a paste read back of the new dish.
    struct Pasted
    {
        QString name;
        QDateTime mkDate;
        QString memo;
    };
    // Which step of pasteDish failed, for the caller's fixed failure line.
    enum PasteStep { psNone, psUnit, psInsert, psOpen, psRead };
    // Pastes a copied dish (its clipboard tails, whose Info tail yields infoColumns) as dish code at
    // position sortNo in slot meal, then reads name, date and memo back through view; one unit, so a
    // source deleted since it was copied, or a row that cannot be read back, leaves nothing behind.
    // When storedColumns is given, only those of infoColumns are written (a food's base weight has no
    // place in a day's dish row).
    [[nodiscard]] bool pasteDish(int code, int sortNo, int meal, const QString &infoColumns, const ClipRecord &rec,
                                 const QString &view, Pasted *pasted, PasteStep *failed, QString *error,
                                 const QStringList &storedColumns = {}) const;
    // The dish's lines for an editor: every line whose ingredient exists, in order; a line whose unit
    // is gone is kept and marked (no unit name, 0 g per unit), so that a save does not drop it unseen.
    [[nodiscard]] bool loadEditLines(int code, TRyData &lines, QString *error) const;
    // The dish's lines through the line view lineView (columns Code = owner, KoRyCode = dish, ...),
    // restricted to the slot meal when given. The key columns before the owner's (a day menu's
    // Diary) are columns of the view too and restrict it by their own names.
    [[nodiscard]] bool loadViewLines(const QString &lineView, int owner, int code, std::optional<int> meal, TRyData &lines,
                                     QString *error) const;
    // Reads servings, position, memo, base weight (when kijun is given) and the values per serving of
    // the dish from the view of the dishes (keyed as the work rows). *found false when the view has no
    // row of it.
    [[nodiscard]] bool readDishView(const QString &view, int code, TRyouriFile *dish, int *sortNo, double *kijun, bool *found,
                                    QString *error) const;
    // Fills the export file of one dish (its lines in grams, their ingredients and units) from the
    // work rows and writes it atomically to path.
    [[nodiscard]] bool exportDish(int code, TRyExportFile &file, const QString &path, QString *error) const;
    // Codes of the dish rows of the owner (to hand out a free code).
    [[nodiscard]] bool dishCodes(QList<int> *codes, QString *error) const;

    // The "col = ? AND col = ?" condition over the key columns, with the table's name in front when
    // table is given.
    QString keyCondition(const QString &table = QString()) const;
    const QVariantList &keyValues() const { return m_keyValues; }

    // The meal slots (Code, Name) of the table Meal in code order; slot 0 is never one.
    [[nodiscard]] static bool mealSlots(VTConnection *con, QList<QPair<int, QString>> *out, QString *error);

private:
    // The owner's rows of both work tables, those of the dish code only when given, as one unit.
    bool deleteRows(std::optional<int> code, QString *error) const;
    bool update(const QString &table, const QString &set, const QString &keyColumn, const QVariantList &setValues, int code,
                int *rows, QString *error) const;
    VTConnection *m_con;
    QString m_dishTable;
    QString m_lineTable;
    QStringList m_keyColumns;
    QVariantList m_keyValues;
};
