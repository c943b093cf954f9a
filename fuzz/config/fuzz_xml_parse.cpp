// Any bytes as a document: parsing and every read must stay inside the text
// and end. The first bytes choose a name to look for.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/CXmlStore.h"
#include "fuzz/config/XmlFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CXmlStore xml;
  if (size > 0 && data[0] & 1) {
    xml.ParseUtf8(bytes);
  } else {
    // The bytes as UTF-16 units, lone surrogates and all.
    std::u16string text(size / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    xml.ParseText(text);
  }
  const bool wellFormed = xml.IsWellFormed();
  xmlfuzz::Check(wellFormed == xml.LastError().empty());

  // Every element through the index.
  const std::u16string& text = xml.DocumentText();
  std::size_t elements = 0;
  for (CXmlStore::Index i = xml.Record(0)->firstChild; i != 0; i = xmlfuzz::NextInOrder(xml, i)) {
    const XmlRecord& r = *xml.Record(i);
    xmlfuzz::Check(r.start < text.size() && r.length <= text.size() - r.start && text[r.start] == u'<');
    xmlfuzz::Check(r.parent == 0 || (r.start > xml.Record(r.parent)->start));
    xml.NameOf(i);
    xml.TextOf(i);
    for (const auto& [name, value] : xml.AttributesOf(i)) xml.AttributeOf(i, name);
    xmlfuzz::Check(++elements <= text.size());
  }

  // The cursor: a walk driven by the input.
  const std::u16string name = xml.NameOf(xml.Record(0)->firstChild).substr(0, 3);
  for (std::size_t k = 0; k < size && k < 64; ++k) {
    switch (data[k] % 6) {
      case 0: xml.FindChild(name); break;
      case 1: xml.FindSibling(); break;
      case 2: xml.FindChild(); break;
      case 3: xml.Descend(); break;
      case 4: xml.Ascend(); break;
      default: xml.ChildText(); xml.ElementText(); xml.ChildAttribute(u"a"); break;
    }
  }
  return 0;
}
