// The clipboard with Unicode text, shared with every X client (the
// CLIPBOARD selection as UTF-8).
#pragma once

#include <string>
#include <string_view>

namespace plat {

bool SetClipboardText(std::u16string_view text);
// False when the clipboard holds no text or its owner does not answer.
bool GetClipboardText(std::u16string& out);

}  // namespace plat
