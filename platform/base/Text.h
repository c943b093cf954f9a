// Wide text for the device layer: the program's text is UTF-16 in
// std::u16string; UTF-8 appears only at the edges (X11, host file names,
// terminal output); the device's ANSI code page is 936 (GBK).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// UTF-8 <-> UTF-16. Malformed input becomes U+FFFD; never fails.
std::u16string Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::u16string_view wide);

// Code page 936 (GBK) <-> UTF-16 through iconv. Characters without an
// equivalent become '?' (or U+FFFD when decoding) and are counted in *lost
// when it is given. Returns false only when the converter is unavailable.
bool AnsiToWide(std::string_view ansi, std::u16string& out, std::size_t* lost = nullptr);
bool WideToAnsi(std::u16string_view wide, std::string& out, std::size_t* lost = nullptr);

// Comparison ignoring letter case, for names (connections, keys, files).
// Only ASCII letters fold; see Text.cpp for why.
int CompareNoCase(std::u16string_view a, std::u16string_view b);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
char16_t FoldCase(char16_t c);

// White space (space, tab, CR, LF, vertical tab, form feed, U+3000) removed
// from both ends.
std::u16string Trim(std::u16string_view text);

// Length of a zero-terminated wide string; 0 for null.
std::size_t WideLength(const char16_t* text);

}  // namespace plat
