#pragma once

#include <QString>

// Table and column names are put into SQL text (a bound parameter cannot name a table); each one is
// checked to be a plain identifier first.
class VTSqlName
{
public:
    // Letters, digits and "_", not starting with a digit.
    static bool isPlain(const QString &name);
    // True when every name is plain.
    static bool allPlain(std::initializer_list<QString> names);
};
