// References in attribute values and text: decoding on read, encoding on write.
#pragma once

#include <string>
#include <string_view>

// Appends `raw` to `out` with character and entity references decoded. A
// reference is "&", at most nine ASCII characters and ";"; one that does not
// resolve (or resolves to 0 or to no character) leaves its "&" as written.
void AppendDecoded(std::u16string_view raw, std::u16string& out);

// Appends `value` encoded for output: "<&>" always, both quotes too for an
// attribute value; with keepRefs an "&" that begins a well-formed reference
// is copied as it is.
void AppendEncoded(std::u16string_view value, bool attribute, bool keepRefs, std::u16string& out);
