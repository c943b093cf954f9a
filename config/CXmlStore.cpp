// The element index, the cursor and the reads.
#include "config/CXmlStore.h"

#include <algorithm>

#include "config/XmlAttr.h"
#include "config/XmlEscape.h"
#include "config/XmlScan.h"

namespace {

// Records per index segment; 65536 = 1 << 16, which matches the i >> 16 segment checks in Valid
// and Record.
constexpr std::size_t kSegment = 65536;
// Tag lengths share one 32-bit word: the start tag takes the low 22 bits and the end tag the high
// 10. For example, lengths 30 and 8 pack as 30 | 8 << 22.
constexpr std::uint32_t kStartTagMax = (1u << 22) - 1;
constexpr std::uint32_t kEndTagMax = (1u << 10) - 1;
// This all-ones marker sends both lengths to the bigTags_ map.
constexpr std::uint32_t kBigTags = 0xFFFFFFFFu;  // lengths live in bigTags_

// A find name counts up to its first space, "=", "/", "[" or "]".
std::u16string_view FindKey(std::u16string_view name) {
  // For example, "Item[2]" and "Item Name=x" both search for "Item".
  const std::size_t cut = name.find_first_of(u" =/[]");
  return cut == std::u16string_view::npos ? name : name.substr(0, cut);
}

// Only ASCII A to Z fold; every other character compares exactly.
char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

}  // namespace

CXmlStore::CXmlStore() { Reset(); }

CXmlStore::~CXmlStore() = default;

void CXmlStore::Reset() {
  parent_ = current_ = child_ = 0;
  nodeKind_ = 0;
  nodeOffset_ = nodeLength_ = 0;
  freeHead_ = 0;
  // Numbering starts at 1 because record 0 is the document itself.
  nextFree_ = 1;
  if (!bigTags_.empty()) bigTags_.clear();
  // Sizes the index at one record per 64 characters plus 8; for example, 6400 characters give 108
  // records.
  SizeIndex(text_.size() / 64 + 8);
  // Record 0 stands for the whole document and spans all of text_.
  Rec(0) = XmlRecord{0, static_cast<std::uint32_t>(text_.size()), 0, 0, 0, 0, 0, 0};
}

// The index only ever grows: a store reused for another parse keeps its
// segments, so repeated parses touch no fresh pages.
void CXmlStore::SizeIndex(std::size_t records) {
  // The index never shrinks.
  if (records <= capacity_) return;
  // Requests are capped at 1 << 32 records.
  if (records > (std::size_t{1} << 32)) records = std::size_t{1} << 32;
  const std::size_t first = std::min(records, kSegment);
  // The number of records that the current first segment holds, which is 0 before any allocation.
  const std::size_t have = segments_.empty() ? 0 : std::min(capacity_, kSegment);
  if (first > have) {
    // Only a partial first segment ever moves; full segments stay put.
    std::unique_ptr<XmlRecord[]> seg(new XmlRecord[first]);
    // Existing records are copied into the larger first segment before the old one is released.
    if (have) std::copy(segments_[0].get(), segments_[0].get() + have, seg.get());
    if (segments_.empty()) segments_.emplace_back();
    segments_[0] = std::move(seg);
  }
  while (segments_.size() * kSegment < records) segments_.emplace_back(new XmlRecord[kSegment]);
  // Below one segment, the capacity is exactly the first segment's size; beyond that, every
  // segment counts as full.
  capacity_ = records > kSegment ? segments_.size() * kSegment : first;
}

// Grows by half, and by at least 1: a capacity of 0 becomes 1, and 100 becomes 150.
void CXmlStore::Grow() { SizeIndex(capacity_ + std::max<std::size_t>(capacity_ / 2, 1)); }

CXmlStore::Index CXmlStore::NewRecord() {
  // Freed records are reused first, popped from the list that is chained through prev.
  if (freeHead_ != 0) {
    const Index i = freeHead_;
    freeHead_ = Rec(i).prev;
    return i;
  }
  if (nextFree_ >= capacity_) Grow();
  return nextFree_++;
}

// Releases an element and everything inside it. The free list is chained
// through `prev`, the one link the walk below never reads, so each record can
// go to the list the moment it is visited.
void CXmlStore::FreeSubtree(Index top) {
  Index i = top;
  while (i != 0) {
    XmlRecord& r = Rec(i);
    Index nextI = r.firstChild;
    if (nextI == 0) {
      // Climbs from a leaf to the nearest ancestor, up to but excluding top, that has a next
      // sibling. Stopping at top keeps top's own siblings from being freed.
      for (Index up = i; up != top; up = Rec(up).parent) {
        if (Rec(up).next != 0) {
          nextI = Rec(up).next;
          break;
        }
      }
    }
    // Drops any overflow lengths kept for this record.
    if (r.tagLengths == kBigTags) bigTags_.erase(i);
    r.flags = kFreeRecord;
    r.prev = freeHead_;
    freeHead_ = i;
    i = nextI;
  }
}

bool CXmlStore::Valid(Index i) const {
  // Record 0, any index past nextFree_ or outside the allocated segments, and freed records are
  // all invalid.
  if (i == 0 || i >= nextFree_ || (i >> 16) >= segments_.size()) return false;
  return Rec(i).flags != kFreeRecord;
}

const XmlRecord* CXmlStore::Record(Index i) const {
  // Unlike Valid, this also returns record 0 and freed records.
  if (i >= nextFree_ || (i >> 16) >= segments_.size()) return nullptr;
  return &Rec(i);
}

std::uint32_t CXmlStore::StartTagLength(Index i) const {
  const std::uint32_t v = Rec(i).tagLengths;
  if (v == kBigTags) {
    const auto it = bigTags_.find(i);
    return it == bigTags_.end() ? 0 : it->second.first;
  }
  return v & kStartTagMax;
}

std::uint32_t CXmlStore::EndTagLength(Index i) const {
  const std::uint32_t v = Rec(i).tagLengths;
  if (v == kBigTags) {
    const auto it = bigTags_.find(i);
    return it == bigTags_.end() ? 0 : it->second.second;
  }
  return v >> 22;
}

void CXmlStore::SetTagLengths(Index i, std::size_t startTag, std::size_t endTag) {
  XmlRecord& r = Rec(i);
  // Both lengths must be strictly below their maxima, because start kStartTagMax with end
  // kEndTagMax would pack to 0xFFFFFFFF, the marker.
  if (startTag < kStartTagMax && endTag < kEndTagMax) {
    if (r.tagLengths == kBigTags) bigTags_.erase(i);
    r.tagLengths = static_cast<std::uint32_t>(startTag | (endTag << 22));
  } else {
    r.tagLengths = kBigTags;
    bigTags_[i] = {static_cast<std::uint32_t>(startTag), static_cast<std::uint32_t>(endTag)};
  }
}

std::u16string_view CXmlStore::NameView(Index i) const {
  if (!Valid(i)) return {};
  const XmlRecord& r = Rec(i);
  // Skips the '<'; the name ends where NameEnd stops within the start tag.
  const char16_t* p = text_.data() + r.start + 1;
  const char16_t* limit = text_.data() + r.start + StartTagLength(i);
  return std::u16string_view(p, static_cast<std::size_t>(xmlscan::NameEnd(p, limit) - p));
}

bool CXmlStore::NamesEqual(std::u16string_view a, std::u16string_view b) const {
  if (a.size() != b.size()) return false;
  // With kDocNoCase set, names compare with ASCII case folded.
  if (!(docFlags_ & kDocNoCase)) return a == b;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (FoldAscii(a[k]) != FoldAscii(b[k])) return false;
  return true;
}

bool CXmlStore::NameMatches(Index i, std::u16string_view name) const {
  const std::u16string_view key = FindKey(name);
  // An empty key matches any element, so FindChild() with no name takes the next child.
  return key.empty() || NamesEqual(NameView(i), key);
}

CXmlStore::Index CXmlStore::LastChild(Index parent) const {
  const Index first = Rec(parent).firstChild;
  // The first child's prev link points to the last child.
  return first == 0 ? 0 : Rec(first).prev;
}

bool CXmlStore::FindIn(Index parent, Index after, std::u16string_view name, Index& found) const {
  // The search continues after `after`, or starts at the first child when `after` is 0.
  Index i = after != 0 ? Rec(after).next : Rec(parent).firstChild;
  for (; i != 0; i = Rec(i).next) {
    if (NameMatches(i, name)) {
      found = i;
      return true;
    }
  }
  return false;
}

void CXmlStore::SetPositions(Index parent, Index current, Index child) {
  // Positions that do not fit become 0 rather than failing: current must be a child of parent, and
  // child a child of current.
  parent_ = (parent == 0 || Valid(parent)) ? parent : 0;
  current_ = Valid(current) && Rec(current).parent == parent_ ? current : 0;
  child_ = current_ != 0 && Valid(child) && Rec(child).parent == current_ ? child : 0;
}

bool CXmlStore::FindSibling(std::u16string_view name) {
  Index found = 0;
  if (!FindIn(parent_, current_, name, found)) return false;
  current_ = found;
  child_ = 0;
  return true;
}

bool CXmlStore::FindChild(std::u16string_view name) {
  // With no current element, the first element under parent becomes current before children are
  // searched.
  if (current_ == 0 && !FindSibling()) return false;
  Index found = 0;
  if (!FindIn(current_, child_, name, found)) return false;
  child_ = found;
  return true;
}

bool CXmlStore::Descend() {
  if (current_ == 0) return false;
  parent_ = current_;
  current_ = child_;
  child_ = 0;
  return true;
}

bool CXmlStore::Ascend() {
  if (parent_ == 0) return false;
  child_ = current_;
  current_ = parent_;
  parent_ = Rec(parent_).parent;
  return true;
}

bool CXmlStore::IsWellFormed() const {
  const XmlRecord& doc = Rec(0);
  // The document must have exactly one top element and no recorded parse failure.
  return doc.firstChild != 0 && Rec(doc.firstChild).next == 0 && !(doc.flags & kNotWellFormed);
}

void CXmlStore::SetError(std::u16string text) {
  // Only the first error is kept; later ones are dropped.
  if (error_.empty()) error_ = std::move(text);
}

void CXmlStore::Fail(std::u16string text) {
  Rec(0).flags |= kNotWellFormed;
  SetError(std::move(text));
}

std::u16string CXmlStore::NameOf(Index i) const { return std::u16string(NameView(i)); }
std::u16string CXmlStore::ElementName() const { return NameOf(current_); }
std::u16string CXmlStore::ChildName() const { return NameOf(child_); }

std::u16string CXmlStore::TextOf(Index i) const {
  std::u16string out;
  if (!Valid(i)) return out;
  const XmlRecord& r = Rec(i);
  // Only a leaf element with an end tag has text; an element with children returns empty.
  if (r.firstChild != 0 || (r.flags & kNoEndTag)) return out;
  const std::size_t stl = StartTagLength(i), etl = EndTagLength(i);
  // Lengths that exceed the record yield empty text rather than a read outside it.
  if (stl + etl > r.length) return out;
  const std::u16string_view content(text_.data() + r.start + stl, r.length - stl - etl);
  // With no markup at all, the whole content is decoded in one step.
  if (content.find(u'<') == std::u16string_view::npos) {
    AppendDecoded(content, out);
    return out;
  }
  // Text runs decoded, CDATA raw; comments, instructions and stray markup skipped.
  const char16_t* const base = content.data();
  const char16_t* const end = base + content.size();
  const char16_t* p = base;
  while (p < end) {
    const char16_t* lt = xmlscan::FindChar(p, end, u'<');
    AppendDecoded(std::u16string_view(p, static_cast<std::size_t>(lt - p)), out);
    if (lt == end) break;
    const std::u16string_view rest(lt, static_cast<std::size_t>(end - lt));
    if (rest.starts_with(u"<![CDATA[")) {
      const char16_t* close = xmlscan::FindSeq(lt + 9, end, "]]>", 3);
      out.append(lt + 9, close);
      // An unterminated CDATA section takes the rest of the content as raw text.
      p = close == end ? end : close + 3;
    } else if (rest.starts_with(u"<!--")) {
      const char16_t* close = xmlscan::FindSeq(lt + 4, end, "-->", 3);
      p = close == end ? end : close + 3;
    } else if (rest.starts_with(u"<?")) {
      const char16_t* close = xmlscan::FindSeq(lt + 2, end, "?>", 2);
      p = close == end ? end : close + 2;
    } else {
      // Any other markup is skipped up to its '>'.
      const char16_t* close = xmlscan::FindChar(lt + 1, end, u'>');
      p = close == end ? end : close + 1;
    }
  }
  return out;
}

std::u16string CXmlStore::ElementText() const { return TextOf(current_); }
std::u16string CXmlStore::ChildText() const { return TextOf(child_); }

std::u16string CXmlStore::AttributeOf(Index i, std::u16string_view name) const {
  std::u16string out;
  if (!Valid(i) || name.empty()) return out;
  const XmlRecord& r = Rec(i);
  const char16_t* t = text_.data();
  // Attributes begin just past the '<' and the element name.
  std::size_t pos = r.start + 1 + NameView(i).size();
  // The limit excludes the closing '>' of the start tag.
  const std::size_t limit = r.start + StartTagLength(i) - 1;
  XmlAttrSpan a;
  while (NextXmlAttr(t, pos, limit, a)) {
    // The first matching attribute wins; one present without a value gives an empty string.
    if (NamesEqual(std::u16string_view(t + a.name, a.nameEnd - a.name), name)) {
      if (a.hasValue) AppendDecoded(std::u16string_view(t + a.value, a.valueEnd - a.value), out);
      return out;
    }
  }
  return out;
}

std::vector<std::pair<std::u16string, std::u16string>> CXmlStore::AttributesOf(Index i) const {
  std::vector<std::pair<std::u16string, std::u16string>> out;
  if (!Valid(i)) return out;
  const XmlRecord& r = Rec(i);
  const char16_t* t = text_.data();
  std::size_t pos = r.start + 1 + NameView(i).size();
  const std::size_t limit = r.start + StartTagLength(i) - 1;
  XmlAttrSpan a;
  while (NextXmlAttr(t, pos, limit, a)) {
    std::u16string value;
    if (a.hasValue) AppendDecoded(std::u16string_view(t + a.value, a.valueEnd - a.value), value);
    // Names are kept as written, while values are decoded.
    out.emplace_back(std::u16string(t + a.name, a.nameEnd - a.name), std::move(value));
  }
  return out;
}

std::u16string CXmlStore::Attribute(std::u16string_view name) const { return AttributeOf(current_, name); }
std::u16string CXmlStore::ChildAttribute(std::u16string_view name) const {
  return AttributeOf(child_, name);
}
