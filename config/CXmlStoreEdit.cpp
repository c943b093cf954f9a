// Edits: the text changes in place and the index follows at once, touching
// only the enclosing elements and the elements after the change.
#include <algorithm>

#include "config/CXmlStore.h"
#include "config/XmlAttr.h"
#include "config/XmlEscape.h"
#include "config/XmlScan.h"
#include "platform/base/Format.h"

using namespace xmlscan;

namespace {

constexpr std::u16string_view kLineBreak = u"\r\n";

// A name the parser would read back whole: a name start, then no stop
// character and nothing that would end or confuse the tag.
bool IsWritableName(std::u16string_view name) {
  if (name.empty() || !IsNameStart(name[0])) return false;
  for (char16_t c : name)
    if (IsNameStop(c) || c == u'"' || c == u'\'' || c == 0) return false;
  return true;
}

}  // namespace

// Where an empty-element tag ending at tagEnd (just past ">") turns into a
// start tag: before the slashes and spaces that precede its ">". Names and
// unquoted values never end in either, so nothing else is cut.
std::size_t CXmlStore::EmptyTagCut(std::size_t tagEnd) const {
  std::size_t cut = tagEnd - 1;
  if (text_[cut - 1] != u'/') return cut;
  while (text_[cut - 1] == u'/' || IsSpace(text_[cut - 1])) --cut;
  return cut;
}

void CXmlStore::ShiftSubtree(Index top, std::int64_t delta) {
  Index i = top;
  while (i != 0) {
    XmlRecord& r = Rec(i);
    r.start = static_cast<std::uint32_t>(r.start + delta);
    Index nextI = r.firstChild;
    if (nextI == 0) {
      for (Index up = i; up != top; up = Rec(up).parent) {
        if (Rec(up).next != 0) {
          nextI = Rec(up).next;
          break;
        }
      }
    }
    i = nextI;
  }
}

// `delta` characters were inserted (or removed, when negative) at `at`
// inside `container`, outside any of its children that start before `at`.
void CXmlStore::Adjust(Index container, std::size_t at, std::int64_t delta) {
  if (delta == 0) return;
  // Children at or after the change, found from the last one backwards.
  const Index first = Rec(container).firstChild;
  if (first != 0) {
    Index c = Rec(first).prev;
    while (Rec(c).start >= at) {
      ShiftSubtree(c, delta);
      if (c == first) break;
      c = Rec(c).prev;
    }
  }
  for (Index e = container; e != 0; e = Rec(e).parent) {
    XmlRecord& r = Rec(e);
    r.length = static_cast<std::uint32_t>(r.length + delta);
    for (Index s = r.next; s != 0; s = Rec(s).next) ShiftSubtree(s, delta);
  }
  Rec(0).length = static_cast<std::uint32_t>(text_.size());
}

void CXmlStore::LinkAfter(Index parent, Index after, Index i) {
  XmlRecord& r = Rec(i);
  r.parent = parent;
  XmlRecord& pr = Rec(parent);
  if (pr.firstChild == 0) {
    pr.firstChild = i;
    r.prev = i;
    r.next = 0;
    r.flags |= kFirstChild;
    return;
  }
  const Index first = pr.firstChild;
  r.prev = after;
  r.next = Rec(after).next;
  Rec(after).next = i;
  if (r.next != 0)
    Rec(r.next).prev = i;
  else
    Rec(first).prev = i;
}

void CXmlStore::Unlink(Index i) {
  XmlRecord& r = Rec(i);
  XmlRecord& pr = Rec(r.parent);
  const Index first = pr.firstChild;
  if (first == i) {
    pr.firstChild = r.next;
    if (r.next != 0) {
      Rec(r.next).prev = r.prev;
      Rec(r.next).flags |= kFirstChild;
    }
  } else {
    Rec(r.prev).next = r.next;
    if (r.next != 0)
      Rec(r.next).prev = r.prev;
    else
      Rec(first).prev = r.prev;
  }
}

bool CXmlStore::AppendElement(std::u16string_view name, std::u16string_view value, int flags) {
  if (!IsWritableName(name)) return false;
  const bool asChild = flags & kAsChild;
  if (asChild && current_ == 0) return false;
  const Index parent = asChild ? current_ : parent_;
  const Index after = asChild ? LastChild(parent) : (current_ != 0 ? current_ : LastChild(parent));
  const bool breaks = !(flags & kNoLineBreaks);

  // The element itself.
  std::u16string element;
  element.reserve(name.size() * 2 + value.size() + 16);
  element += u'<';
  element += name;
  std::size_t startTag, endTag = 0;
  bool noEnd = false;
  if (value.empty()) {
    // Without a value: an empty-element tag, or with kStartTagOnly a start
    // tag the caller closes later.
    element += (flags & kStartTagOnly) ? u">" : (flags & kSpacedEmpty) ? u" />" : u"/>";
    startTag = element.size();
    noEnd = true;
  } else {
    element += u'>';
    startTag = element.size();
    if (flags & kCData) {
      // "]]>" cannot stand inside a section: split it across two.
      element += u"<![CDATA[";
      std::size_t from = 0, cut;
      while ((cut = value.find(u"]]>", from)) != std::u16string_view::npos) {
        element.append(value.substr(from, cut + 2 - from));
        element += u"]]><![CDATA[";
        from = cut + 2;
      }
      element.append(value.substr(from));
      element += u"]]>";
    } else {
      AppendEncoded(value, false, flags & kKeepRefs, element);
    }
    element += u"</";
    element += name;
    element += u'>';
    endTag = name.size() + 3;
  }

  // Where it goes and what surrounds it.
  std::u16string insert;
  std::size_t at, elementAt;
  if (after != 0) {
    const XmlRecord& a = Rec(after);
    at = a.start + a.length;
    if (breaks) insert += kLineBreak;
    elementAt = at + insert.size();
    insert += element;
  } else if (parent == 0) {
    at = text_.size();
    if (breaks && at > 0 && text_[at - 1] != u'\n') insert += kLineBreak;
    elementAt = at + insert.size();
    insert += element;
  } else if (!(Rec(parent).flags & kNoEndTag)) {
    const XmlRecord& pr = Rec(parent);
    at = pr.start + pr.length - EndTagLength(parent);
    if (breaks && text_[at - 1] != u'\n') insert += kLineBreak;
    elementAt = at + insert.size();
    insert += element;
    if (breaks) insert += kLineBreak;
  } else {
    // An empty parent: "<p/>" becomes "<p>", the child and "</p>".
    XmlRecord& pr = Rec(parent);
    const std::size_t tagEnd = pr.start + StartTagLength(parent);  // just past ">"
    const std::size_t cut = EmptyTagCut(tagEnd);
    const std::u16string_view parentName = NameView(parent);
    std::u16string rewrite;
    rewrite += u'>';
    if (breaks) rewrite += kLineBreak;
    const std::size_t childOffset = rewrite.size();
    rewrite += element;
    if (breaks) rewrite += kLineBreak;
    rewrite += u"</";
    rewrite += parentName;
    rewrite += u'>';
    const std::int64_t delta = static_cast<std::int64_t>(rewrite.size()) - static_cast<std::int64_t>(tagEnd - cut);
    text_.replace(cut, tagEnd - cut, rewrite);
    SetTagLengths(parent, cut + 1 - pr.start, parentName.size() + 3);
    Rec(parent).flags &= ~kNoEndTag;
    Adjust(parent, cut, delta);
    at = cut;
    elementAt = cut + childOffset;
    insert.clear();
  }
  if (!insert.empty()) {
    text_.insert(at, insert);
    Adjust(parent, at, static_cast<std::int64_t>(insert.size()));
  }

  const Index i = NewRecord();
  XmlRecord& r = Rec(i);
  r.start = static_cast<std::uint32_t>(elementAt);
  r.length = static_cast<std::uint32_t>(element.size());
  r.tagLengths = 0;
  r.flags = std::min<std::uint32_t>((Rec(parent).flags & kDepthMask) + 1, kDepthMask) | (noEnd ? kNoEndTag : 0);
  r.firstChild = 0;
  SetTagLengths(i, startTag, endTag);
  LinkAfter(parent, after, i);
  if (asChild) {
    child_ = i;
  } else {
    current_ = i;
    child_ = 0;
  }
  return true;
}

bool CXmlStore::RemoveElement() {
  if (current_ == 0) return false;
  const Index i = current_;
  const XmlRecord& r = Rec(i);
  const Index parent = r.parent;
  const Index previous = Rec(parent).firstChild == i ? 0 : r.prev;
  // The line break written before the element goes with it.
  std::size_t from = r.start;
  const std::size_t to = r.start + r.length;
  const std::size_t floor = parent == 0 ? 0 : Rec(parent).start + StartTagLength(parent);
  if (from > floor && text_[from - 1] == u'\n') {
    --from;
    if (from > floor && text_[from - 1] == u'\r') --from;
  }
  Unlink(i);
  FreeSubtree(i);
  text_.erase(from, to - from);
  Adjust(parent, from, -static_cast<std::int64_t>(to - from));
  current_ = previous;
  child_ = 0;
  return true;
}

bool CXmlStore::SetAttributeAt(Index i, std::u16string_view name, std::u16string_view value) {
  if (!Valid(i) || !IsWritableName(name)) return false;
  std::u16string quoted;
  quoted += u'"';
  AppendEncoded(value, true, false, quoted);
  quoted += u'"';

  const XmlRecord& r = Rec(i);
  const char16_t* t = text_.data();
  const std::size_t stl = StartTagLength(i);
  const std::u16string_view elementName = NameView(i);
  if (elementName.find_first_of(u"\"'") != std::u16string_view::npos) return false;
  std::size_t pos = r.start + 1 + elementName.size();
  const std::size_t limit = r.start + stl - 1;
  std::size_t lastEnd = pos;
  std::size_t at = 0, removed = 0;
  std::u16string insert;
  bool found = false;
  XmlAttrSpan a;
  while (NextXmlAttr(t, pos, limit, a)) {
    // A quote outside a quoted value makes the tag's end and its attributes
    // read differently; such a tag is left as it is.
    const std::u16string_view attrName(t + a.name, a.nameEnd - a.name);
    if (!a.closed || attrName.find_first_of(u"\"'") != std::u16string_view::npos) return false;
    if (a.hasValue && !a.quoted &&
        std::u16string_view(t + a.value, a.valueEnd - a.value).find_first_of(u"\"'") != std::u16string_view::npos)
      return false;
    lastEnd = a.end;
    if (!NamesEqual(std::u16string_view(t + a.name, a.nameEnd - a.name), name)) continue;
    found = true;
    if (a.hasValue) {
      // The value with its quotes, if it had any.
      at = a.eq + 1;
      while (IsSpace(t[at])) ++at;
      removed = a.end - at;
      insert = quoted;
    } else {
      at = a.nameEnd;
      insert = u"=";
      insert += quoted;
    }
    break;
  }
  if (!found) {
    at = lastEnd;
    insert = u" ";
    insert += name;
    insert += u'=';
    insert += quoted;
  }
  const std::int64_t delta = static_cast<std::int64_t>(insert.size()) - static_cast<std::int64_t>(removed);
  text_.replace(at, removed, insert);
  SetTagLengths(i, static_cast<std::size_t>(static_cast<std::int64_t>(stl) + delta), EndTagLength(i));
  Adjust(i, at, delta);
  return true;
}

bool CXmlStore::SetAttribute(std::u16string_view name, std::u16string_view value, Position at) {
  return SetAttributeAt(at == kChild ? child_ : current_, name, value);
}

bool CXmlStore::SetAttribute(std::u16string_view name, int number, Position at) {
  return SetAttribute(name, plat::Format(u"%d", number), at);
}

bool CXmlStore::SetChildText(std::u16string_view value) {
  const Index i = child_;
  if (!Valid(i)) return false;
  // The content goes, children included.
  for (Index c = Rec(i).firstChild; c != 0;) {
    const Index nextC = Rec(c).next;
    FreeSubtree(c);
    c = nextC;
  }
  Rec(i).firstChild = 0;

  std::u16string encoded;
  AppendEncoded(value, false, false, encoded);
  XmlRecord& r = Rec(i);
  const std::size_t stl = StartTagLength(i);
  std::size_t at, removed;
  std::u16string insert;
  if (r.flags & kNoEndTag) {
    if (encoded.empty()) return true;
    // "<c/>" or an unended "<c>" gains its content and end tag.
    const std::size_t tagEnd = r.start + stl;
    at = EmptyTagCut(tagEnd);
    removed = tagEnd - at;
    const std::u16string_view name = NameView(i);
    insert = u">";
    insert += encoded;
    insert += u"</";
    insert += name;
    insert += u'>';
    SetTagLengths(i, at + 1 - r.start, name.size() + 3);
    r.flags &= ~kNoEndTag;
  } else {
    at = r.start + stl;
    removed = r.length - stl - EndTagLength(i);
    insert = std::move(encoded);
  }
  const std::int64_t delta = static_cast<std::int64_t>(insert.size()) - static_cast<std::int64_t>(removed);
  text_.replace(at, removed, insert);
  Adjust(i, at, delta);
  return true;
}

bool CXmlStore::SetChildText(int number) { return SetChildText(plat::Format(u"%d", number)); }
