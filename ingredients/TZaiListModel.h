#pragma once

#include "ingredients/TZaiSctQuery.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSqlDatabase>
#include <QString>

class NutritionProperty;
class TNutritionPropertys;

// The food list of the ingredient windows: one row per food the query chose, the caption (food
// number, a blank, the name) in column 0, then one column per nutrient catalogue entry in catalogue
// order showing the value in the entry's format (NULL as 0; a published marker where the master keeps
// one and the value is still the published zero), then the record number in the last column. Only the
// entries the user chose to see are read; the others (no width in the list) read as 0.
//
// Sorting follows the list's rule: the caption column compares case-insensitively, the other columns
// compare their texts, as numbers when both texts are numbers. The model does not edit the master.
class TZaiListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Row
    {
        int PecNo = 0;
        QString Code;
        QString Name;
        QList<double> Values;  // one per catalogue entry
        // One byte per catalogue entry, the published marker as ZmstMarks::Code gives it (0: none);
        // empty when the food has none.
        QByteArray Marks;
    };

    // catalogue: default the program's; not owned and must outlive the model.
    explicit TZaiListModel(const TNutritionPropertys *catalogue = nullptr, QObject *parent = nullptr);

    // Replaces the rows with the foods of the query, in food-number order. On failure the list is
    // empty, lastError() says why and the caller logs it. db must be an SQLite connection: the whole
    // master is read through SQLite itself, each number stored as it is read (the generic row reader
    // would make a variant of every cell first and cost as much again as the rest of the list).
    [[nodiscard]] bool Load(QSqlDatabase db, const TZaiSctQuery &query);
    QString lastError() const { return m_lastError; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

    const Row &row(int r) const { return m_rows.at(r); }
    int pecNo(int r) const { return m_rows.at(r).PecNo; }
    // Code + " " + Name.
    QString caption(int r) const;
    QString cellText(int r, int column) const;
    int pecNoColumn() const;
    int nutrientCount() const;
    // The catalogue entry of a nutrient column, or nullptr for the caption and record-number columns.
    const NutritionProperty *entryOf(int column) const;
    // Removes the rows of these foods (after they were deleted or moved to another group).
    void removeFoods(const QList<int> &pecNos);

    // The comparison of two cell texts of a column other than the caption: numbers numerically
    // (an estimate in brackets counts as its number), anything else as text.
    static bool textLess(const QString &a, const QString &b);
    // Record numbers carried by a drag from the list ("application/x-vortana-ingredients").
    static QString mimeType();
    static QList<int> pecNosOf(const QMimeData *mime);

private:
    const TNutritionPropertys *m_catalogue;
    QList<Row> m_rows;
    QString m_lastError;
};
