#pragma once

#include "core/TVSKList.h"

#include <QSqlDatabase>
#include <QString>

// One group of the diabetes food exchange lists.
struct TouRecord
{
    int tou_cd = 0;
    QString name;
    QString name2;
};

// The diabetes exchange groups of tounyou_m in display order. Owns its records.
class TTouList : public TVSKOwningList<TouRecord>
{
public:
    explicit TTouList(QSqlDatabase read);
    static TTouList *instance();
    static void setInstance(TTouList *list);
    int indexOfCode(int tou_cd) const;
};
