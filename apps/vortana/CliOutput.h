#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QVariant>

// What a command prints: tab-separated text with a header line, or JSON with --json.
class CliOutput
{
public:
    explicit CliOutput(bool json) : m_json(json) {}

    // Rows of a table; with --json an array of objects with these keys.
    void printTable(const QStringList &columns, const QList<QVariantList> &rows) const;
    // One object; as text, "key<TAB>value" lines under a "key<TAB>value" header (nested values as JSON).
    void printObject(const QJsonObject &object, const QStringList &order = QStringList()) const;
    // An array of objects with the same keys.
    void printArray(const QJsonArray &array, const QStringList &columns) const;
    // A plain message on standard output (text mode) or {"message": ...} (JSON).
    void printMessage(const QString &message) const;

    static QJsonValue toJson(const QVariant &v);
    static QString toText(const QJsonValue &v);

private:
    void write(const QByteArray &bytes) const;
    bool m_json;
};
