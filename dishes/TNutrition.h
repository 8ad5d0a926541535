#pragma once

#include "core/TVSKList.h"
#include "dishes/Nutritions.h"

// The nutrient values of one food, one entry per catalogue entry in catalogue order. Owns them.
class TNutrition : public TVSKOwningList<Nutritions>
{
};
