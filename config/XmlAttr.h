// Walks the attributes of one start tag.
#pragma once

#include <cstddef>

#include "config/XmlScan.h"

struct XmlAttrSpan {
  std::size_t name = 0, nameEnd = 0;    // the name
  std::size_t value = 0, valueEnd = 0;  // the value without its quotes
  std::size_t eq = 0;                   // offset of "=", when hasValue
  std::size_t end = 0;                  // just past the value and its closing quote
  bool hasValue = false;
  bool quoted = false;
  bool closed = true;  // a quoted value found its closing quote before the limit
};

// The next attribute at or after `pos` and before `limit` (the tag's closing
// ">"); false at the end of the list: a "/", ">" or "?" where a name is
// expected, or the limit.
inline bool NextXmlAttr(const char16_t* t, std::size_t& pos, std::size_t limit, XmlAttrSpan& a) {
  using namespace xmlscan;
  while (true) {
    while (pos < limit && IsSpace(t[pos])) ++pos;
    if (pos >= limit) return false;
    const char16_t c = t[pos];
    if (c == u'/' || c == u'>' || c == u'?') return false;
    const std::size_t nameEnd = static_cast<std::size_t>(NameEnd(t + pos, t + limit) - t);
    if (nameEnd == pos) {  // a stray "<", "=", "\" or "!"
      ++pos;
      continue;
    }
    a = XmlAttrSpan{};
    a.name = pos;
    a.nameEnd = a.end = nameEnd;
    std::size_t q = nameEnd;
    while (q < limit && IsSpace(t[q])) ++q;
    if (q < limit && t[q] == u'=') {
      a.hasValue = true;
      a.eq = q++;
      while (q < limit && IsSpace(t[q])) ++q;
      if (q < limit && (t[q] == u'"' || t[q] == u'\'')) {
        const char16_t quote = t[q];
        a.quoted = true;
        a.value = q + 1;
        a.valueEnd = static_cast<std::size_t>(FindChar(t + a.value, t + limit, quote) - t);
        a.closed = a.valueEnd < limit;
        a.end = a.closed ? a.valueEnd + 1 : limit;
      } else {
        a.value = q;
        while (q < limit && !IsSpace(t[q]) && t[q] != u'>' && t[q] != u'/' && t[q] != u'?') ++q;
        a.valueEnd = a.end = q;
      }
    }
    pos = a.end;
    return true;
  }
}
