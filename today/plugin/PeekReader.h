// One guarded read of the Today block, as the item does it on WM_TODAY_SYNC.
#pragma once

#include "platform/ipc/NamedMutex.h"
#include "today/plugin/PeekBlock.h"

// False when the try-lock is taken (also by this same guard) or the block
// cannot be had; `out` is then left alone.
bool ReadPeekBlock(plat::NamedMutex& guard, PeekBlockContent& out);
