// One XML document: the whole text in one wide string plus a compact index of
// its elements, edited in place. Navigation is by a cursor of three positions
// (parent, current, child); reads and writes address the current element or
// its current child. Malformed input never throws: the parser keeps every
// element it can delimit and remembers the first problem as text.
//
// Typical use (a settings file):
//   CXmlStore xml;
//   if (xml.LoadFile(u"\\Program Files\\Bytrove\\setup.xml") && xml.FindChild(u"Interval"))
//     interval = xml.ChildText();
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// One element of the index, 32 bytes. Record 0 is the document itself and is
// the parent of the root element.
struct XmlRecord {
  std::uint32_t start;       // offset of the element's "<" in the text
  std::uint32_t length;      // "<" up to the end of the end tag (or empty tag)
  std::uint32_t tagLengths;  // low 22 bits start tag, high 10 bits end tag
  std::uint32_t flags;       // low 16 bits depth (root = 1), flag bits below
  std::uint32_t parent;
  std::uint32_t firstChild;  // 0 = none
  std::uint32_t next;        // 0 = last
  std::uint32_t prev;        // the first child's prev is the last sibling
};
static_assert(sizeof(XmlRecord) == 32);

class CXmlStore {
 public:
  // An element index: segment in the high 16 bits, record in the low 16.
  using Index = std::uint32_t;

  // Flag bits of XmlRecord::flags.
  static constexpr std::uint32_t kDepthMask = 0xFFFF;
  static constexpr std::uint32_t kFreeRecord = 1u << 17;    // alone: record is on the free list
  static constexpr std::uint32_t kFirstChild = 1u << 19;    // first child of its parent
  static constexpr std::uint32_t kNoEndTag = 1u << 20;      // empty, or never ended
  static constexpr std::uint32_t kStrayEndTag = 1u << 21;   // an unmatched end tag was met inside
  static constexpr std::uint32_t kNotWellFormed = 1u << 23;  // on record 0 only

  // Document flag: element and attribute names compare ignoring ASCII case.
  static constexpr std::uint32_t kDocNoCase = 1u << 3;

  // AppendElement flags.
  static constexpr int kAsChild = 0x4000;    // last child of the current element
  static constexpr int kStartTagOnly = 0x10;  // without a value, "<name>" and nothing else
  static constexpr int kSpacedEmpty = 4;      // " />" instead of "/>"
  static constexpr int kCData = 1;            // value as a CDATA section
  static constexpr int kNoLineBreaks = 2;     // no CR LF around the element
  static constexpr int kKeepRefs = 8;         // well-formed references in the value stay

  // SetAttribute target.
  enum Position { kCurrent = 0, kChild = 1 };

  CXmlStore();
  ~CXmlStore();
  CXmlStore(const CXmlStore&) = delete;
  CXmlStore& operator=(const CXmlStore&) = delete;

  // Files on device paths. UTF-8 unless the declaration in the first 100
  // bytes names another encoding (then code page 936). LoadFile is true when
  // the file was read (see IsWellFormed); SaveFile when every byte was written.
  bool LoadFile(std::u16string_view path);
  bool SaveFile(std::u16string_view path);

  // Replace the text and parse it; true when well-formed.
  bool ParseText(std::u16string_view text);
  // The same from UTF-8 bytes (malformed sequences become U+FFFD).
  bool ParseUtf8(std::string_view utf8);

  bool IsWellFormed() const;
  const std::u16string& LastError() const { return error_; }
  const std::u16string& DocumentText() const { return text_; }

  // Navigation. An empty name matches any element.
  bool FindSibling(std::u16string_view name = {});
  bool FindChild(std::u16string_view name = {});
  bool Descend();
  bool Ascend();

  // Reads; empty when there is no such element or attribute.
  std::u16string ElementText() const;
  std::u16string ChildText() const;
  std::u16string Attribute(std::u16string_view name) const;
  std::u16string ChildAttribute(std::u16string_view name) const;
  std::u16string ElementName() const;
  std::u16string ChildName() const;

  // Edits. False when there is nothing to edit (no current element for
  // SetAttribute, no current child for SetChildText, nothing current for
  // RemoveElement or for AppendElement with kAsChild), for a name the parser
  // would not read back whole, and for SetAttribute on a tag whose quotes do
  // not pair up (it would read differently afterwards).
  bool AppendElement(std::u16string_view name, std::u16string_view value = {}, int flags = 0);
  bool SetAttribute(std::u16string_view name, std::u16string_view value, Position at = kCurrent);
  bool SetAttribute(std::u16string_view name, int number, Position at = kCurrent);
  bool SetChildText(std::u16string_view value);
  bool SetChildText(int number);
  bool RemoveElement();

  // The cursor and the index, for callers that walk or check the document.
  Index ParentPos() const { return parent_; }
  Index CurrentPos() const { return current_; }
  Index ChildPos() const { return child_; }
  void SetPositions(Index parent, Index current, Index child);
  const XmlRecord* Record(Index i) const;  // null when i was never handed out
  std::u16string NameOf(Index i) const;
  std::u16string TextOf(Index i) const;
  std::u16string AttributeOf(Index i, std::u16string_view name) const;
  // Attribute names and decoded values of an element, in order.
  std::vector<std::pair<std::u16string, std::u16string>> AttributesOf(Index i) const;
  std::uint32_t DocumentFlags() const { return docFlags_; }
  void SetDocumentFlags(std::uint32_t flags) { docFlags_ = flags; }

 private:
  XmlRecord& Rec(Index i) { return segments_[i >> 16][i & 0xFFFF]; }
  const XmlRecord& Rec(Index i) const { return segments_[i >> 16][i & 0xFFFF]; }
  bool Valid(Index i) const;  // a live element (not 0, not free)
  void Reset();
  void SizeIndex(std::size_t records);
  void Grow();
  Index NewRecord();
  void FreeSubtree(Index i);
  void Parse();
  void Fail(std::u16string text);  // a parse error: not well-formed
  void SetError(std::u16string text);
  void Relink();
  const char16_t* DoctypeEnd(const char16_t* p, const char16_t* end) const;
  void CloseEndTag(std::size_t lt, std::size_t gt, std::u16string_view name, bool& collapsed);
  std::u16string OpenKey(std::u16string_view name) const;
  void CountOpen(Index i, int delta);

  std::uint32_t StartTagLength(Index i) const;
  std::uint32_t EndTagLength(Index i) const;
  void SetTagLengths(Index i, std::size_t startTag, std::size_t endTag);
  bool NamesEqual(std::u16string_view a, std::u16string_view b) const;
  bool NameMatches(Index i, std::u16string_view name) const;
  std::u16string_view NameView(Index i) const;
  bool FindIn(Index parent, Index after, std::u16string_view name, Index& found) const;
  Index LastChild(Index parent) const;
  void LinkAfter(Index parent, Index after, Index i);
  void Unlink(Index i);
  void Adjust(Index container, std::size_t at, std::int64_t delta);
  void ShiftSubtree(Index i, std::int64_t delta);
  std::size_t EmptyTagCut(std::size_t tagEnd) const;
  bool SetAttributeAt(Index i, std::u16string_view name, std::u16string_view value);
  bool ReadDeclaration(std::u16string_view area, std::u16string& encoding);
  bool UsesAnsiCodePage(std::u16string_view area);
  static constexpr int kDeclarationNode = 1;

  std::u16string text_;
  std::u16string error_;
  Index parent_ = 0;
  Index current_ = 0;
  Index child_ = 0;
  int nodeKind_ = 0;  // the current non-element node (declaration reader)
  std::uint32_t nodeOffset_ = 0;
  std::uint32_t nodeLength_ = 0;
  Index nextFree_ = 1;
  Index freeHead_ = 0;
  std::uint32_t docFlags_ = 0;
  std::size_t capacity_ = 0;  // records the segments can hold
  std::vector<std::unique_ptr<XmlRecord[]>> segments_;
  std::vector<Index> stack_;  // open elements while parsing, kept for reuse
  // Open elements by name, kept once an end tag failed to match, so that a
  // flood of stray end tags never searches the whole stack each time.
  std::unordered_map<std::u16string, std::uint32_t> openNames_;
  bool countingOpen_ = false;
  // Tag lengths too long for the packed field, by element.
  std::unordered_map<Index, std::pair<std::uint32_t, std::uint32_t>> bigTags_;
};
