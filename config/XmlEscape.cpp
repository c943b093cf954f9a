/*
 * Decodes character and entity references when reading attribute values and text, and escapes
 * markup characters when writing. AppendDecoded finds each "&" and looks a short way ahead for a
 * ";". It resolves the body through Resolve, which handles the numeric forms itself and hands
 * names to the entity table. AppendEncoded copies plain stretches in bulk and replaces only the
 * characters that need escaping. When asked, it leaves well-formed references untouched.
 */
#include "config/XmlEscape.h"

#include <cstdint>

#include "config/XmlEntities.h"

namespace {

// Letters count as digits only in hex mode; anything else gives -1, which makes Resolve reject the
// whole body.
int DigitValue(char16_t c, bool hex) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (hex && c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (hex && c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The code point of the reference body between "&" and ";", 0 when it does
// not resolve.
std::uint32_t Resolve(std::u16string_view body) {
  if (body.size() >= 2 && body[0] == u'#') {
    const bool hex = body[1] == u'x' || body[1] == u'X';
    std::size_t i = hex ? 2 : 1;
    // A bare "#x" with no digits after it resolves to nothing.
    if (i >= body.size()) return 0;
    std::uint32_t code = 0;
    for (; i < body.size(); ++i) {
      const int d = DigitValue(body[i], hex);
      if (d < 0) return 0;
      code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
      // Checking the bound inside the loop stops a long digit string from wrapping the 32-bit
      // value back into range.
      if (code > 0x10FFFF) return 0;
    }
    // A surrogate code point is no character of its own.
    if (code >= 0xD800 && code <= 0xDFFF) return 0;
    return code;
  }
  return LookupXmlEntity(body);
}

bool IsRefStart(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'#' || c == u'_' || c == u':' ||
         c >= 0x80;
}

bool IsRefChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
         c == u':' || c == u'-' || c == u'.' || c >= 0x80;
}

// Length of a well-formed reference starting at text[i] == '&' (through the
// ";"), or 0.
std::size_t WellFormedRef(std::u16string_view text, std::size_t i) {
  std::size_t j = i + 1;
  if (j >= text.size() || !IsRefStart(text[j])) return 0;
  for (++j; j < text.size(); ++j) {
    if (text[j] == u';') return j + 1 - i;
    if (!IsRefChar(text[j])) return 0;
  }
  return 0;
}

}  // namespace

void AppendDecoded(std::u16string_view raw, std::u16string& out) {
  std::size_t run = 0;  // start of the pending plain run
  std::size_t i = 0;
  while (true) {
    const std::size_t amp = raw.find(u'&', i);
    if (amp == std::u16string_view::npos) break;
    std::size_t semi = 0;
    // The bound k <= amp+10 allows at most nine characters between "&" and ";". A non-ASCII unit
    // ends the search with semi still 0, so that "&" stays literal.
    for (std::size_t k = amp + 1; k < raw.size() && k <= amp + 10; ++k) {
      if (raw[k] == u';') {
        semi = k;
        break;
      }
      if (raw[k] >= 0x80) break;
    }
    // An empty body, as in "&;", leaves semi at amp+1 and resolves to 0.
    std::uint32_t code = semi > amp + 1 ? Resolve(raw.substr(amp + 1, semi - amp - 1)) : 0;
    if (code == 0) {
      // run is left alone, so the literal "&" is copied later as part of the pending plain run.
      i = amp + 1;  // the "&" stays as written
      continue;
    }
    out.append(raw.substr(run, amp - run));
    // A code above the BMP becomes a surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving D83D
    // then DE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
    i = run = semi + 1;
  }
  out.append(raw.substr(run));
}

void AppendEncoded(std::u16string_view value, bool attribute, bool keepRefs, std::u16string& out) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char16_t c = value[i];
    const char16_t* entity = nullptr;
    switch (c) {
      case u'<': entity = u"&lt;"; break;
      case u'>': entity = u"&gt;"; break;
      case u'&':
        if (keepRefs) {
          // WellFormedRef checks only the shape of a reference, not whether it resolves, so
          // "&foo;" is kept as it is. Skipping past it leaves the reference inside the pending
          // run.
          const std::size_t len = WellFormedRef(value, i);
          if (len != 0) {
            i += len - 1;
            continue;
          }
        }
        entity = u"&amp;";
        break;
      case u'"': if (attribute) entity = u"&quot;"; break;
      case u'\'': if (attribute) entity = u"&apos;"; break;
      default: break;
    }
    // Characters that need no escaping stay in the run and are appended together with the rest of
    // it.
    if (entity == nullptr) continue;
    out.append(value.substr(run, i - run));
    out.append(entity);
    run = i + 1;
  }
  out.append(value.substr(run));
}
