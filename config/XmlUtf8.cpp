/*
 * Converts UTF-8 bytes to UTF-16 units and returns how many units it wrote. With SSE2, blocks of
 * sixteen ASCII bytes are widened in bulk. The first non-ASCII byte in a block hands one character
 * to the scalar decoder, and then the block path resumes. Well-formed two-, three- and four-byte
 * sequences become one unit or a surrogate pair. Any other byte, whether a bad lead, a truncated
 * sequence, an overlong form, a surrogate or an out-of-range value, becomes U+FFFD.
 */
#include "config/XmlUtf8.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Continuation bytes have the bit pattern 10xxxxxx.
inline bool IsCont(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::size_t DecodeUtf8ToWide(const char* src, std::size_t n, char16_t* dst) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
  const unsigned char* const end = s + n;
  char16_t* d = dst;
  while (s < end) {
#if defined(__SSE2__)
    // Sixteen ASCII bytes widen to sixteen units in two stores.
    while (end - s >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
      const int mask = _mm_movemask_epi8(v);
      const __m128i zero = _mm_setzero_si128();
      if (mask == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(v, zero));
        s += 16;
        d += 16;
        continue;
      }
      // Widen the ASCII prefix, then decode the rest one character at a time.
      const int ascii = __builtin_ctz(static_cast<unsigned>(mask));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(v, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(v, zero));
      s += ascii;
      d += ascii;
      break;
    }
#endif
    if (s >= end) break;
    const unsigned char c = *s;
    if (c < 0x80) {
      *d++ = c;
      ++s;
      continue;
    }
    const std::size_t left = static_cast<std::size_t>(end - s);
    if (c >= 0xE0 && c <= 0xEF && left >= 3 && IsCont(s[1]) && IsCont(s[2])) {
      const std::uint32_t cp = ((c & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
      // This rejects overlong forms below 0x800 and encoded surrogates. E4 B8 AD decodes to
      // 0x4E2D.
      if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
        *d++ = static_cast<char16_t>(cp);
        s += 3;
        continue;
      }
    } else if (c >= 0xC2 && c <= 0xDF && left >= 2 && IsCont(s[1])) {
      *d++ = static_cast<char16_t>(((c & 0x1Fu) << 6) | (s[1] & 0x3Fu));
      s += 2;
      continue;
    } else if (c >= 0xF0 && c <= 0xF4 && left >= 4 && IsCont(s[1]) && IsCont(s[2]) && IsCont(s[3])) {
      const std::uint32_t cp =
          ((c & 0x07u) << 18) | ((s[1] & 0x3Fu) << 12) | ((s[2] & 0x3Fu) << 6) | (s[3] & 0x3Fu);
      if (cp >= 0x10000 && cp <= 0x10FFFF) {
        const std::uint32_t v = cp - 0x10000;
        *d++ = static_cast<char16_t>(0xD800 + (v >> 10));
        *d++ = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        s += 4;
        continue;
      }
    }
    // Not a valid sequence start: one replacement for this byte, and any
    // continuation bytes that follow get their own.
    *d++ = 0xFFFD;
    ++s;
  }
  return static_cast<std::size_t>(d - dst);
}
