/*
 * Prints command results either as indented JSON or as tab-separated text with a header line; the
 * json flag decides once, in the constructor. printTable turns variant rows into JSON objects and
 * hands them to printArray, so both modes see the same values. toJson normalises variants on the
 * way in, and toText turns JSON values into single-line text cells.
 */
#include "CliOutput.h"

#include <QJsonDocument>

#include <cstdio>

void CliOutput::write(const QByteArray &bytes) const
{
    // Writes raw bytes to standard output; the callers have already encoded text as UTF-8.
    fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

QJsonValue CliOutput::toJson(const QVariant &v)
{
    if (v.isNull())
        return QJsonValue::Null;
    // Numeric and boolean types are mapped explicitly; everything else, such as strings, goes
    // through fromVariant.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QJsonValue(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QJsonValue(v.toDouble());
    case QMetaType::Bool:
        return QJsonValue(v.toBool());
    default:
        return QJsonValue::fromVariant(v);
    }
}

QString CliOutput::toText(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::Double: {
        // Locale-independent, without float noise.
        const double d = v.toDouble();
        // Whole numbers below 1e15 print without a decimal point, e.g. 12.0 gives "12"; other
        // numbers use 15 significant digits, so 0.1+0.2 gives "0.3".
        if (d == double(qint64(d)) && qAbs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case QJsonValue::String: {
        QString s = v.toString();
        // Tabs and line breaks inside a value would break the column and row layout of the text
        // output.
        s.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
        return s;
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    }
    return QString();
}

void CliOutput::printTable(const QStringList &columns, const QList<QVariantList> &rows) const
{
    QJsonArray array;
    for (const QVariantList &r : rows) {
        QJsonObject o;
        for (qsizetype i = 0; i < columns.size(); ++i)
            o.insert(columns[i], toJson(r.value(i)));
        array.append(o);
    }
    printArray(array, columns);
}

void CliOutput::printArray(const QJsonArray &array, const QStringList &columns) const
{
    if (m_json) {
        write(QJsonDocument(array).toJson(QJsonDocument::Indented));
        return;
    }
    QString text = columns.join(u'\t') + u'\n';
    for (const QJsonValue &v : array) {
        // An element that is not an object reads as an empty object and gives empty cells.
        const QJsonObject o = v.toObject();
        QStringList cells;
        for (const QString &c : columns)
            cells.append(toText(o.value(c)));
        text += cells.join(u'\t') + u'\n';
    }
    write(text.toUtf8());
}

void CliOutput::printObject(const QJsonObject &object, const QStringList &order) const
{
    if (m_json) {
        write(QJsonDocument(object).toJson(QJsonDocument::Indented));
        return;
    }
    // Keys named in order come first, then the others in QJsonObject's sorted order; names in
    // order that object lacks are skipped.
    QStringList keys = order;
    for (const QString &k : object.keys())
        if (!keys.contains(k))
            keys.append(k);
    QString text = QStringLiteral("key\tvalue\n");
    for (const QString &k : keys)
        if (object.contains(k))
            text += k + u'\t' + toText(object.value(k)) + u'\n';
    write(text.toUtf8());
}

void CliOutput::printMessage(const QString &message) const
{
    if (m_json) {
        QJsonObject o;
        o.insert(QStringLiteral("message"), message);
        write(QJsonDocument(o).toJson(QJsonDocument::Indented));
    } else {
        write((message + u'\n').toUtf8());
    }
}
