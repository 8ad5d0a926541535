#pragma once

#include <QAbstractListModel>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

// The foods of the lookup view ComboZmst in food-number order, as the lookup pop-up lists them (the
// display text is ComboTxt: the number, a full-width space and the name), with the positioning rule for
// a typed food number.
//
// load() reads the view in one pass into one text buffer (numbers and names back to back) and a table
// of offsets; the texts the list shows are made only for the rows it paints.
class TComboZmst : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles { PecNoRole = Qt::UserRole + 1, CodeRole, NameRole };

    explicit TComboZmst(QObject *parent = nullptr);

    [[nodiscard]] bool load(QSqlDatabase db);
    // The list every editor uses, read once in a session and read again only when the foods of the
    // master changed since (on this connection, or committed by another program). nullptr with *error
    // when the view cannot be read.
    static std::shared_ptr<TComboZmst> shared(QSqlDatabase db, QString *error = nullptr);
    QString lastError() const { return m_lastError; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // The list view asks for the index of every row each time it lays the list out: answered here
    // without the base class's virtual rowCount and columnCount calls.
    QModelIndex index(int row, int column = 0, const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The row of the food with this record number, -1 when the view has none.
    int rowOfPecNo(int pecNo) const;
    int pecNo(int row) const;
    QString code(int row) const;
    QString name(int row) const;
    QString comboText(int row) const;

    // The food the pop-up goes to for a typed number (placeholders of unused numbers are not foods): the food with exactly that number and that record
    // number when pecNo > 0 and there is one, otherwise the first food (by number) whose number starts
    // with text; current when nothing matches. The text is a bound value; LIKE wildcards in it are
    // taken literally.
    static int CodeZaiFilter(QSqlDatabase db, const QString &text, int pecNo, int current);
    // The same rule over the list in memory (the list is in the view's order): no query per keystroke.
    int CodeZaiFilter(const QString &text, int pecNo, int current) const;

private:
    struct Row
    {
        int PecNo;
        int codeAt; // the name follows the number and ends where the next row's number starts
        int nameAt;
    };
    // Tells whether the foods changed: a counter kept by triggers of this connection and the version of
    // the master's file (on a server, the count the master's own trigger keeps); empty when it cannot
    // be kept (the list is then read every time).
    static QString masterVersion(QSqlDatabase db);
    static QString serverMasterVersion(QSqlDatabase db);
    QStringView codeView(int row) const;

    QString m_text;
    std::vector<Row> m_rows;
    std::vector<std::pair<int, int>> m_byPecNo; // (PecNo, row), by PecNo
    QString m_lastError;
};
