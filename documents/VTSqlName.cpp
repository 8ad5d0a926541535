/*
 * Checks names against ASCII letters, digits and underscore, at most 64 characters, before they
 * are pasted into SQL text.
 */
#include "documents/VTSqlName.h"

bool VTSqlName::isPlain(const QString &name)
{
    if (name.isEmpty() || name.size() > 64)
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        // A digit passes only after the first character, so "2x" fails while "x2" passes.
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

bool VTSqlName::allPlain(std::initializer_list<QString> names)
{
    for (const QString &n : names)
        if (!isPlain(n))
            return false;
    return true;
}
