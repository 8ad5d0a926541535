#pragma once

#include "core/TVSKList.h"

#include <QSqlDatabase>
#include <QString>

// One group of the kidney disease food exchange lists; name3 is the heading the reports print.
struct ZinRecord
{
    int Zin_cd = 0;
    QString name;
    QString name2;
    QString name3;
};

// The kidney exchange groups of zin_m in display order. Owns its records.
class TZinList : public TVSKOwningList<ZinRecord>
{
public:
    explicit TZinList(QSqlDatabase read);
    static TZinList *instance();
    static void setInstance(TZinList *list);
    int indexOfCode(int zin_cd) const;
};
