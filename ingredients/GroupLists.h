#pragma once

// Convenience include for the three classification lists.
#include "ingredients/TGunList.h"
#include "ingredients/TTouList.h"
#include "ingredients/TZinList.h"
