#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The foods of the lookup view ComboZmst in food-number order, as the lookup pop-up lists them (the
// display text is ComboTxt), with the positioning rule for a typed food number.
//
// load() reads the whole view once; the list is then kept in memory (the master does not change while
// an editor is open: the ingredient window needs every other window closed).
class TComboZmst : public QAbstractListModel
{
    Q_OBJECT
public:
    struct Food
    {
        QString Code;
        int PecNo = 0;
        QString Name;
        QString ComboTxt;
        double Ref = 0;
        double Wca = 0;
    };
    enum Roles { PecNoRole = Qt::UserRole + 1, CodeRole, NameRole };

    explicit TComboZmst(QObject *parent = nullptr);

    [[nodiscard]] bool load(QSqlDatabase db);
    QString lastError() const { return m_lastError; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The row of the food with this record number, -1 when the view has none.
    int rowOfPecNo(int pecNo) const;
    const Food *food(int row) const;
    const Food *foodOf(int pecNo) const;

    // The food the pop-up goes to for a typed number (placeholders of unused numbers are not foods): the food with exactly that number and that record
    // number when pecNo > 0 and there is one, otherwise the first food (by number) whose number starts
    // with text; current when nothing matches. The text is a bound value; LIKE wildcards in it are
    // taken literally.
    static int CodeZaiFilter(QSqlDatabase db, const QString &text, int pecNo, int current);

private:
    QList<Food> m_foods;
    QHash<int, int> m_rowOfPecNo;
    QString m_lastError;
};
