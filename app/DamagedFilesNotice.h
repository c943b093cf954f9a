// The one message at start that tells the user which of the files could
// not be read, that defaults are used instead, and where each copy is.
#pragma once

#include <string>
#include <vector>

#include "config/DamagedFiles.h"
#include "platform/win/Types.h"

std::u16string DamagedFilesText(const std::vector<DamagedFileNote>& notes);
// Shows the box for the files noted so far (nothing when there are none).
void TellDamagedFiles(plat::Hwnd owner);
