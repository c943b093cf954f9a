// The tokeniser and the nesting of elements.
#include <algorithm>
#include <string>

#include "config/CXmlStore.h"
#include "config/XmlScan.h"
#include "config/XmlUtf8.h"
#include "platform/base/Format.h"

using namespace xmlscan;

namespace {

constexpr std::uint32_t kStartTagMax = (1u << 22) - 1;
constexpr std::uint32_t kEndTagMax = (1u << 10) - 1;
constexpr std::uint32_t kBigTags = 0xFFFFFFFFu;

std::u16string Unterminated(const char16_t* node, std::size_t offset) {
  return plat::Format(u"%s at offset %d unterminated", node, offset);
}

std::u16string Incorrect(const char16_t* what, std::size_t offset) {
  return plat::Format(u"Incorrect %s at offset %d", what, offset);
}

}  // namespace

bool CXmlStore::ParseText(std::u16string_view text) {
  // A text that is too long is refused before anything is touched, so text_ and the previous tree
  // stay as they were.
  if (text.size() >= 0xFFFFFFFFu) return false;  // offsets are 32-bit
  text_.assign(text);
  Parse();
  return IsWellFormed();
}

bool CXmlStore::ParseUtf8(std::string_view utf8) {
  if (utf8.size() >= 0xFFFFFFFFu) return false;
  // Grow without shrinking: a reused store converts into pages it already has.
  if (text_.size() < utf8.size()) text_.resize(utf8.size());
  // Valid UTF-8 never needs more UTF-16 units than bytes, since four bytes make one surrogate
  // pair. The decoder's count then trims the buffer.
  text_.resize(DecodeUtf8ToWide(utf8.data(), utf8.size(), text_.data()));
  Parse();
  return IsWellFormed();
}

// The ">" that ends a document type declaration, past any internal subset
// and the declarations, comments and instructions inside it; `end` if none.
const char16_t* CXmlStore::DoctypeEnd(const char16_t* p, const char16_t* end) const {
  // Outside the subset, a quoted literal is skipped whole, so `<!DOCTYPE a SYSTEM "x>y">` ends at
  // the last ">".
  bool subset = false;
  while (p < end) {
    const char16_t c = *p;
    if (!subset) {
      if (c == u'>') return p;
      if (c == u'[') {
        subset = true;
      } else if (c == u'"' || c == u'\'') {
        p = FindChar(p + 1, end, c);
        if (p == end) return end;
      }
      ++p;
      continue;
    }
    if (c == u']') {
      subset = false;
      ++p;
    } else if (c == u'<' && end - p >= 4 && p[1] == u'!' && p[2] == u'-' && p[3] == u'-') {
      p = FindSeq(p + 4, end, "-->", 3);
      if (p == end) return end;
      p += 3;
    } else if (c == u'<' && end - p >= 3 && p[1] == u'!' && (p[2] == u'E' || p[2] == u'A' || p[2] == u'N')) {
      p = FindTagEnd(p + 2, end);
      if (p == end) return end;
      ++p;
    } else if (c == u'<' && end - p >= 2 && p[1] == u'?') {
      p = FindSeq(p + 2, end, "?>", 2);
      if (p == end) return end;
      p += 2;
    } else {
      ++p;
    }
  }
  return end;
}

// An end tag "</name ...>" from lt to gt: closes the innermost open element
// of that name, closing whatever was opened inside it as empty.
std::u16string CXmlStore::OpenKey(std::u16string_view name) const {
  // Example: with kDocNoCase, "Item" and "ITEM" both key as "item", so the counts match names the
  // way a case-blind document does.
  std::u16string key(name);
  if (docFlags_ & kDocNoCase)
    for (char16_t& c : key)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return key;
}

void CXmlStore::CountOpen(Index i, int delta) {
  // A delta of -1 cast to uint32 adds 0xFFFFFFFF, which wraps round to a decrease of one.
  if (countingOpen_) openNames_[OpenKey(NameView(i))] += static_cast<std::uint32_t>(delta);
}

void CXmlStore::CloseEndTag(std::size_t lt, std::size_t gt, std::u16string_view name, bool& collapsed) {
  // With nothing open, the stray mark goes on record 0, which parents the top-level elements.
  if (stack_.empty()) {
    Rec(0).flags |= kStrayEndTag;
    Fail(plat::Format(u"No start tag for end tag '%.50s' at offset %d", name, lt));
    return;
  }
  std::size_t k = stack_.size() - 1;
  if (!NamesEqual(NameView(stack_[k]), name)) {
    // The first mismatch counts the whole stack. After that, Parse's pushes and pops keep
    // openNames_ current.
    if (!countingOpen_) {
      countingOpen_ = true;
      openNames_.clear();
      for (const Index open : stack_) CountOpen(open, 1);
    }
    const auto it = openNames_.find(OpenKey(name));
    // A name with no open element skips the walk. Otherwise the walk leaves stack_[k - 1]
    // matching, or k at 0.
    if (it == openNames_.end() || it->second == 0) k = 0;
    while (k > 0 && !NamesEqual(NameView(stack_[k - 1]), name)) --k;
    if (k == 0) {
      Rec(stack_.back()).flags |= kStrayEndTag;
      Fail(plat::Format(u"No start tag for end tag '%.50s' at offset %d", name, lt));
      return;
    }
    // Example: with stack a, b, c and "</b>", the walk stops at k = 2, so k becomes 1. c is closed
    // as empty, and the stack becomes a, b before b closes.
    --k;
    const Index inner = stack_.back();
    Fail(plat::Format(u"End tag '%.50s' at offset %d does not match start tag '%.50s' at offset %d", name, lt,
                      NameView(inner), Rec(inner).start));
    for (std::size_t j = k + 1; j < stack_.size(); ++j) {
      CountOpen(stack_[j], -1);
      XmlRecord& x = Rec(stack_[j]);
      x.length = StartTagLength(stack_[j]);
      x.flags |= kNoEndTag;
    }
    stack_.resize(k + 1);
    collapsed = true;
  }
  // The matching element now tops the stack, and its length runs from its "<" through the end
  // tag's ">".
  const Index i = stack_.back();
  XmlRecord& r = Rec(i);
  r.length = static_cast<std::uint32_t>(gt + 1 - r.start);
  SetTagLengths(i, StartTagLength(i), gt + 1 - lt);
  CountOpen(i, -1);
  stack_.pop_back();
}

// After elements were closed as empty, their children belong to their
// parents. Records are in document order and a parent always precedes its
// children, so one pass settles every parent, depth and sibling link.
void CXmlStore::Relink() {
  Rec(0).firstChild = 0;
  for (Index i = 1; i < nextFree_; ++i) Rec(i).firstChild = 0;
  for (Index i = 1; i < nextFree_; ++i) {
    XmlRecord& r = Rec(i);
    Index p = r.parent;
    // One step up is enough, because the parent was visited earlier and its own parent is already
    // an element with an end tag, or record 0.
    if (p != 0 && (Rec(p).flags & kNoEndTag)) p = Rec(p).parent;
    r.parent = p;
    const std::uint32_t depth = std::min<std::uint32_t>((Rec(p).flags & kDepthMask) + 1, kDepthMask);
    r.flags = (r.flags & ~(kDepthMask | kFirstChild)) | depth;
    r.next = 0;
    // Visiting in index order appends each child after the ones before it, so sibling order is
    // kept.
    LinkAfter(p, LastChild(p), i);
  }
}

void CXmlStore::Parse() {
  error_.clear();
  Reset();
  const std::size_t n = text_.size();
  if (n == 0) {
    SetError(u"Empty document");
    return;
  }
  stack_.clear();
  // Name counting stays off until CloseEndTag meets its first mismatched end tag.
  countingOpen_ = false;
  bool collapsed = false;
  const char16_t* const base = text_.data();
  const char16_t* const end = base + n;
  const char16_t* p = base;
  while (true) {
    const char16_t* lt = FindChar(p, end, u'<');
    if (lt == end) break;
    const std::size_t off = static_cast<std::size_t>(lt - base);
    if (end - lt < 2) {
      Fail(Unterminated(u"tag", off));
      break;
    }
    const char16_t c = lt[1];
    if (IsNameStart(c)) {
      const char16_t* gt = FindTagEnd(lt + 2, end);
      if (gt == end) {
        Fail(Unterminated(u"Element tag", off));
        break;
      }
      // With no freed record and room left, the next unused index is taken; otherwise NewRecord
      // supplies one.
      const Index i = (freeHead_ == 0 && nextFree_ < capacity_) ? nextFree_++ : NewRecord();
      const Index parent = stack_.empty() ? 0 : stack_.back();
      const std::size_t tagLength = static_cast<std::size_t>(gt + 1 - lt);
      XmlRecord& r = Rec(i);
      r.start = static_cast<std::uint32_t>(off);
      r.length = 0;
      r.tagLengths = 0;
      r.flags = std::min<std::uint32_t>(static_cast<std::uint32_t>(stack_.size() + 1), kDepthMask);
      r.parent = parent;
      r.firstChild = 0;
      r.next = 0;
      // The element is linked at once. If its parent is later closed as empty, Relink moves it.
      LinkAfter(parent, LastChild(parent), i);
      if (tagLength < kStartTagMax)
        r.tagLengths = static_cast<std::uint32_t>(tagLength);
      else
        SetTagLengths(i, tagLength, 0);
      // A "/" before ">", as in "<br/>", completes the element now, so it is never pushed.
      if (gt[-1] == u'/') {
        r.length = static_cast<std::uint32_t>(tagLength);
        r.flags |= kNoEndTag;
      } else {
        stack_.push_back(i);
        if (countingOpen_) CountOpen(i, 1);
      }
      p = gt + 1;
    } else if (c == u'/') {
      // An end tag ends at the first ">", with no quote handling.
      const char16_t* gt = FindChar(lt + 2, end, u'>');
      if (gt == end) {
        Fail(Unterminated(u"Element end tag", off));
        break;
      }
      const char16_t* nameEnd = NameEnd(lt + 2, gt);
      // The usual case: the innermost open element ends. Its name starts
      // the same way and stops where the end tag's name does; the reads stay
      // inside its start tag, which lies before this end tag.
      if (!stack_.empty() && !(docFlags_ & kDocNoCase)) {
        const Index top = stack_.back();
        XmlRecord& r = Rec(top);
        const char16_t* startName = base + r.start + 1;
        const std::size_t length = static_cast<std::size_t>(nameEnd - (lt + 2));
        // IsNameStop keeps "<ab>" from matching "</a>": one character compares equal, but "b"
        // continues the name.
        if (std::char_traits<char16_t>::compare(startName, lt + 2, length) == 0 && IsNameStop(startName[length])) {
          const std::size_t endTag = static_cast<std::size_t>(gt + 1 - lt);
          // Example: "<a>x</a>" at offset 0 has gt at 7, so the length is 8; the start tag is 3
          // long and the end tag 4, packed as 3 | 4 << 22.
          r.length = static_cast<std::uint32_t>(gt + 1 - base) - r.start;
          if (r.tagLengths != kBigTags && endTag < kEndTagMax)
            r.tagLengths |= static_cast<std::uint32_t>(endTag << 22);
          else
            SetTagLengths(top, StartTagLength(top), endTag);
          if (countingOpen_) CountOpen(top, -1);
          stack_.pop_back();
          p = gt + 1;
          continue;
        }
      }
      const std::u16string_view name(lt + 2, static_cast<std::size_t>(nameEnd - (lt + 2)));
      // Case-blind documents and mismatches come here, and this may close elements as empty and
      // set collapsed.
      CloseEndTag(off, static_cast<std::size_t>(gt - base), name, collapsed);
      p = gt + 1;
    } else if (c == u'?') {
      const char16_t* q = FindSeq(lt + 2, end, "?>", 2);
      if (q == end) {
        Fail(Unterminated(u"Processing instruction", off));
        break;
      }
      p = q + 2;
    } else if (c == u'!') {
      if (end - lt < 3) {
        Fail(Unterminated(u"tag", off));
        break;
      }
      const char16_t d = lt[2];
      if (d == u'-') {
        if (end - lt < 4) {
          Fail(Unterminated(u"tag", off));
          break;
        }
        // The scan resumes just after the "<", so what follows is read as text.
        if (lt[3] != u'-') {
          Fail(Incorrect(u"comment tag", off));
          p = lt + 1;
          continue;
        }
        const char16_t* q = FindSeq(lt + 4, end, "-->", 3);
        if (q == end) {
          Fail(Unterminated(u"Comment", off));
          break;
        }
        p = q + 3;
      } else if (d == u'[') {
        static constexpr char16_t kOpen[] = u"<![CDATA[";
        // "<![" is already known, so k counts how far "CDATA[" matches.
        std::size_t k = 3;
        while (k < 9 && lt + k < end && lt[k] == kOpen[k]) ++k;
        if (k < 9 && lt + k < end) {
          Fail(Incorrect(u"tag", off));
          p = lt + 1;
          continue;
        }
        if (k < 9) {
          Fail(Unterminated(u"tag", off));
          break;
        }
        const char16_t* q = FindSeq(lt + 9, end, "]]>", 3);
        if (q == end) {
          Fail(Unterminated(u"CDATA Section", off));
          break;
        }
        p = q + 3;
      } else if (d == u'D') {
        // Only the "D" is checked; DoctypeEnd finds the ">" past any internal subset.
        const char16_t* q = DoctypeEnd(lt + 2, end);
        if (q == end) {
          Fail(Unterminated(u"Doctype", off));
          break;
        }
        p = q + 1;
      } else {
        Fail(Incorrect(u"! tag", off));
        p = lt + 1;
      }
    } else {
      Fail(Incorrect(u"tag name character", off));
      p = lt + 1;
    }
  }

  // Elements left open, whether the text ran out or a break stopped the scan, are closed as empty
  // at their start tags.
  if (!stack_.empty()) {
    const Index inner = stack_.back();
    Fail(plat::Format(u"Element '%.50s' at offset %d not ended", NameView(inner), Rec(inner).start));
    for (const Index i : stack_) {
      XmlRecord& r = Rec(i);
      r.length = StartTagLength(i);
      r.flags |= kNoEndTag;
    }
    stack_.clear();
    collapsed = true;
  }
  // Without any element closed as empty, the links made while scanning already hold.
  if (collapsed) Relink();

  // Record 0 parents the top-level elements: none means no root, and a sibling means two.
  const XmlRecord& doc = Rec(0);
  if (doc.firstChild == 0)
    SetError(u"No root element");
  else if (Rec(doc.firstChild).next != 0)
    SetError(u"Root element has sibling");
}
