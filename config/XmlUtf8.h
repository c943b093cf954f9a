// UTF-8 to UTF-16 for document text, with a fast path for ASCII runs.
#pragma once

#include <cstddef>

// Decodes n bytes into dst, which must hold n units (no sequence yields more
// units than it has bytes). A malformed or truncated sequence yields one
// U+FFFD per byte that cannot start or continue a sequence. Returns the
// units written.
std::size_t DecodeUtf8ToWide(const char* src, std::size_t n, char16_t* dst);
