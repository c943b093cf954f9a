// A document and a sequence of edits. After every edit the index must equal
// what a fresh parse of the edited text gives.
//
// Input: the document as UTF-8 up to the first zero byte, then commands of
// one byte each followed by their operands (a length byte and that many
// characters from a small alphabet, for names and values).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "config/CXmlStore.h"
#include "fuzz/config/XmlFuzzCheck.h"

namespace {

struct Reader {
  const std::uint8_t* p;
  const std::uint8_t* end;
  bool More() const { return p < end; }
  std::uint8_t Byte() { return p < end ? *p++ : 0; }
  std::u16string Text(bool name) {
    static const char16_t kChars[] = u"abxyz:_-.1 <>&\"'/=;#[]\r\n\u4e2d\u00e9";
    std::u16string s;
    for (std::size_t n = Byte() % 12; n > 0 && More(); --n) s += kChars[Byte() % (sizeof kChars / 2 - 1)];
    if (name && !s.empty() && s[0] >= u'0' && s[0] <= u'9') s[0] = u'n';
    return s;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t* zero = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  if (zero == nullptr) return 0;
  CXmlStore xml;
  xml.ParseUtf8(std::string_view(reinterpret_cast<const char*>(data), static_cast<std::size_t>(zero - data)));
  // Nesting errors leave elements the text alone would not give back.
  if (xml.Record(0)->flags & CXmlStore::kNotWellFormed) return 0;
  Reader in{zero + 1, data + size};
  for (int steps = 0; in.More() && steps < 64; ++steps) {
    const std::uint8_t op = in.Byte();
    switch (op % 8) {
      case 0: xml.FindChild(in.Text(true)); break;
      case 1: xml.FindSibling(in.Text(true)); break;
      case 2: xml.Descend(); break;
      case 3: xml.Ascend(); break;
      case 4: {
        const std::u16string name = in.Text(true), value = in.Text(false);
        // A start tag alone leaves the document unended on purpose, so
        // kStartTagOnly comes only with a value (which it does not affect).
        int flags = in.Byte() & 0x1F;
        if (value.empty()) flags &= ~CXmlStore::kStartTagOnly;
        xml.AppendElement(name, value, flags | (op & 0x80 ? CXmlStore::kAsChild : 0));
        break;
      }
      case 5: {
        const std::u16string name = in.Text(true), value = in.Text(false);
        xml.SetAttribute(name, value, op & 0x80 ? CXmlStore::kChild : CXmlStore::kCurrent);
        break;
      }
      case 6: xml.SetChildText(in.Text(false)); break;
      default: xml.RemoveElement(); break;
    }
    xmlfuzz::ExpectSameAsReparse(xml);
  }
  return 0;
}
