#pragma once

#include "core/TVSKList.h"
#include "documents/ClipRecord.h"

// The clipboard's entries. Owns them.
class TClipRecord : public TVSKOwningList<ClipRecord>
{
};
