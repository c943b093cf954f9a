// Shared by the XML fuzz targets: walks a document through its index and
// checks it against a fresh parse of its own text.
#pragma once

#include <cstdlib>

#include "config/CXmlStore.h"

namespace xmlfuzz {

inline CXmlStore::Index NextInOrder(const CXmlStore& x, CXmlStore::Index i) {
  if (x.Record(i)->firstChild) return x.Record(i)->firstChild;
  while (i != 0 && x.Record(i)->next == 0) i = x.Record(i)->parent;
  return i == 0 ? 0 : x.Record(i)->next;
}

inline void Check(bool ok) {
  if (!ok) std::abort();
}

// The edited store and a fresh parse of its text hold the same elements,
// names, texts and attributes at the same offsets.
inline void ExpectSameAsReparse(const CXmlStore& edited) {
  CXmlStore fresh;
  fresh.ParseText(edited.DocumentText());
  Check(!(fresh.Record(0)->flags & CXmlStore::kNotWellFormed));
  Check(edited.Record(0)->length == edited.DocumentText().size());
  const std::uint32_t shape = CXmlStore::kDepthMask | CXmlStore::kNoEndTag | CXmlStore::kFirstChild;
  CXmlStore::Index a = edited.Record(0)->firstChild, b = fresh.Record(0)->firstChild;
  while (a != 0 && b != 0) {
    const XmlRecord& ra = *edited.Record(a);
    const XmlRecord& rb = *fresh.Record(b);
    Check(ra.start == rb.start && ra.length == rb.length && ra.tagLengths == rb.tagLengths);
    Check((ra.flags & shape) == (rb.flags & shape));
    Check(edited.NameOf(a) == fresh.NameOf(b));
    Check(edited.TextOf(a) == fresh.TextOf(b));
    Check(edited.AttributesOf(a) == fresh.AttributesOf(b));
    a = NextInOrder(edited, a);
    b = NextInOrder(fresh, b);
  }
  Check(a == 0 && b == 0);
}

}  // namespace xmlfuzz
