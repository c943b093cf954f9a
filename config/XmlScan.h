// Character scans over the document text, eight UTF-16 units at a time where
// SSE2 is available. Every scan stops at `end` and returns it when nothing
// was found, so no caller can read past the text.
#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xmlscan {

inline const char16_t* FindChar(const char16_t* p, const char16_t* end, char16_t a) {
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi16(static_cast<short>(a));
  while (end - p >= 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(v, va));
    if (mask != 0) return p + (__builtin_ctz(static_cast<unsigned>(mask)) >> 1);
    p += 8;
  }
#endif
  while (p < end && *p != a) ++p;
  return p;
}

// First of three characters.
inline const char16_t* FindAny3(const char16_t* p, const char16_t* end, char16_t a, char16_t b,
                                char16_t c) {
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi16(static_cast<short>(a));
  const __m128i vb = _mm_set1_epi16(static_cast<short>(b));
  const __m128i vc = _mm_set1_epi16(static_cast<short>(c));
  while (end - p >= 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hit =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, va), _mm_cmpeq_epi16(v, vb)), _mm_cmpeq_epi16(v, vc));
    const int mask = _mm_movemask_epi8(hit);
    if (mask != 0) return p + (__builtin_ctz(static_cast<unsigned>(mask)) >> 1);
    p += 8;
  }
#endif
  while (p < end && *p != a && *p != b && *p != c) ++p;
  return p;
}

// First occurrence of a short ASCII terminator such as "-->" or "?>".
inline const char16_t* FindSeq(const char16_t* p, const char16_t* end, const char* seq, std::size_t len) {
  while (true) {
    p = FindChar(p, end, static_cast<char16_t>(seq[0]));
    if (static_cast<std::size_t>(end - p) < len) return end;
    std::size_t k = 1;
    while (k < len && p[k] == static_cast<char16_t>(seq[k])) ++k;
    if (k == len) return p;
    ++p;
  }
}

// The end of a start tag: the first '>' outside a quoted value.
inline const char16_t* FindTagEnd(const char16_t* p, const char16_t* end) {
  while (true) {
    p = FindAny3(p, end, u'>', u'"', u'\'');
    if (p == end || *p == u'>') return p;
    p = FindChar(p + 1, end, *p);
    if (p == end) return end;
    ++p;
  }
}

inline bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Characters that end an element or attribute name.
inline bool IsNameStop(char16_t c) {
  if (c > u'\\') return false;
  switch (c) {
    case u' ': case u'\t': case u'\n': case u'\r': case u'<': case u'>':
    case u'=': case u'\\': case u'/': case u'?': case u'!':
      return true;
    default:
      return false;
  }
}

inline bool IsNameStart(char16_t c) {
  return !(c <= 0x40 || (c >= 0x5B && c <= 0x60)) || c == u':' || c == u'_';
}

inline const char16_t* NameEnd(const char16_t* p, const char16_t* end) {
  while (p < end && !IsNameStop(*p)) ++p;
  return p;
}

}  // namespace xmlscan
