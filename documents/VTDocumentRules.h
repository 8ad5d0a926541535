#pragma once

#include <QList>
#include <QString>

#include <optional>

// The rules every food, set menu and food of a set menu obeys, however it arrives (entry, the command
// line, an export file): a name that fits its export field and holds only characters code page 932
// has, servings a whole number of at least 1, a base weight above 0, and line amounts from 0 to 1e9
// (finite, not negative, and small enough that no figure computed from them overflows). One place, so that an import can never take what entry would refuse.
class VTDocumentRules
{
public:
    struct Document
    {
        QString what;                       // "food", "set menu": the start of the message
        QString name;
        int nameBytes = 41;                 // the export field's length in CP932 bytes, terminator excluded
        int nameChars = -1;                 // a field of UTF-16 characters: its length (-1: none)
        std::optional<qint64> servings;     // unset: the document has none (a set menu)
        std::optional<double> baseWeight;   // unset: the document has none
        QList<double> amounts;              // net amounts and amounts to prepare of its lines
    };

    // A food of the library (name field of 42 bytes).
    static Document food(const QString &name, qint64 servings, double baseWeight, const QList<double> &amounts = {});
    // A set menu (name field of 41 UTF-16 characters).
    static Document setMenu(const QString &name);
    // A menu (name field of 42 bytes in code page 932).
    static Document menu(const QString &name);
    // A dish inside a menu (name of at most 41 bytes in code page 932; no base weight).
    static Document menuDish(const QString &name, qint64 servings, const QList<double> &amounts = {});
    // A food inside a set menu (name field of 41 UTF-16 characters).
    static Document setMenuFood(const QString &name, qint64 servings, double baseWeight, const QList<double> &amounts = {});

    // True when the document obeys every rule; otherwise false and *error says which rule the first
    // offending value breaks (naming the first character code page 932 lacks, for a name).
    [[nodiscard]] static bool check(const Document &document, QString *error);
    // The name rules alone (what a rename needs).
    [[nodiscard]] static bool checkName(const Document &document, QString *error);
};
