#pragma once

#include "core/TVSKList.h"

#include <QSqlDatabase>
#include <QString>

// One food group: minor group with its major group.
struct GunRecord
{
    int dai_cd = 0;
    int syou_cd = 0;
    QString dai_name;
    QString syou_name;
};

// The food groups of bun_m in display order; loaded once at start and shared by the ingredient windows,
// the editors and the reports. Owns its records.
class TGunList : public TVSKOwningList<GunRecord>
{
public:
    explicit TGunList(QSqlDatabase read);
    static TGunList *instance();
    static void setInstance(TGunList *list);
    // Position of the last record with this minor group code, or -1.
    int indexOfCode(int syou_cd) const;
};
