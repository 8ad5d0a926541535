#pragma once

#include "core/TVSKList.h"
#include "dishes/RyDataRecord.h"

// The lines of a food in display order. Owns them.
class TRyData : public TVSKOwningList<RyDataRecord>
{
};
