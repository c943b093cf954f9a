/*
 * Loads a bookmark tree from XML, refreshes that file from the update server and turns the tree
 * into menus. Open and Load clear the tree and rebuild it through ReadLevel and Hang under the
 * downloader's lock. RequestUpdate downloads a candidate list, and OnDownloadComplete, on the
 * worker thread, installs it only when its Version is higher. FindLink and BuildLevel walk the
 * same first-child/next-sibling links; nodes_ owns every node, so node pointers last only until
 * the next Clear.
 */
#include "online/CVelFavourite.h"

#include <climits>

#include "config/CXmlStore.h"
#include "online/ServerSettings.h"
#include "platform/base/Format.h"
#include "platform/fs/DeviceFs.h"
#include "platform/fs/SafeSave.h"

namespace {

constexpr char16_t kUpdatePath[] = u"/Bytrove/BookMark.asp?ver=3.03 BETA1&OEM=00&version=";

// A decimal integer as the C runtime reads one: leading blanks, a sign,
// digits up to the first other character; clamped to 32 bits.
std::int32_t ParseDecimal(const std::u16string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    // Stopping once past INT32_MAX keeps the 64-bit value from overflowing on long digit runs.
    // "-2147483648" stops at 2147483648 and negates to exactly INT32_MIN; "-9999999999" negates
    // below it and is clamped.
    if (value > INT32_MAX) break;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

// Reads the "Version" child of the first element; false when there is none.
bool ReadVersion(CXmlStore& xml, std::int32_t& version) {
  if (!xml.FindChild(u"Version")) return false;
  version = ParseDecimal(xml.ChildAttribute(u"value"));
  return true;
}

}  // namespace

CVelFavourite::CVelFavourite() {
  // A list is a small file, and an error page is never a list.
  SetSizeLimit(kReplyLimit);
  SetRequireSuccess(true);
}

CVelFavourite::~CVelFavourite() {
  // The completion below must never run against a half-destroyed object.
  AbandonTransfer();
}

void CVelFavourite::Clear() {
  // Pointers are dropped before the nodes they point into. Ids restart at 1, and version_ is left
  // to the caller.
  root_ = cursor_ = nullptr;
  nodes_.clear();
  nextId_ = 1;
}

void CVelFavourite::Open(const char16_t* path) {
  Lock();
  filePath_ = path ? path : u"";
  Clear();
  version_ = 0;
  // Load takes the lock itself, so it is handed a copy made while the lock was held.
  std::u16string copy = filePath_;
  Unlock();
  Load(copy.c_str());
}

bool CVelFavourite::Load(const char16_t* path) {
  Lock();
  Clear();
  CXmlStore xml;
  std::int32_t version = 0;
  bool read = path != nullptr && xml.LoadFile(path) && ReadVersion(xml, version);
  if (read) {
    version_ = version;
    // Rewinds to the document's top, so the root element is found as a sibling there; its items
    // hang at the top level, with no parent.
    xml.SetPositions(0, 0, 0);
    if (xml.FindSibling(u"Bytrove")) ReadLevel(xml, nullptr, 0);
  }
  Unlock();
  return read;
}

CVelFavouriteNode* CVelFavourite::Hang(CVelFavouriteNode* parent, CVelFavouriteNode*& last,
                                       std::unique_ptr<CVelFavouriteNode> node) {
  CVelFavouriteNode* raw = node.get();
  // The node goes after the level's last item, else becomes the parent's first child, else the
  // tree's root. `last` is a reference, so the caller's next item continues the same chain.
  if (last != nullptr) {
    last->nextSibling = raw;
    raw->parent = last;
  } else if (parent != nullptr) {
    parent->firstChild = raw;
    raw->parent = parent;
  } else {
    root_ = raw;
  }
  last = raw;
  cursor_ = raw;
  nodes_.push_back(std::move(node));
  return raw;
}

void CVelFavourite::ReadLevel(CXmlStore& xml, CVelFavouriteNode* parent, int depth) {
  const CXmlStore::Index xmlParent = xml.ParentPos(), xmlCurrent = xml.CurrentPos();
  CVelFavouriteNode* last = nullptr;

  // Groups first, each read through to its end before the next.
  xml.SetPositions(xmlParent, xmlCurrent, 0);
  while (xml.FindChild(u"Group")) {
    auto node = std::make_unique<CVelFavouriteNode>();
    node->name = xml.ChildAttribute(u"name");
    CVelFavouriteNode* group = Hang(parent, last, std::move(node));
    const CXmlStore::Index groupPos = xml.ChildPos();
    // Depth 0 is the top level, so groups on depth 31 are hung without children and end their
    // level's group loop; a group that cannot be descended into also ends it.
    if (depth + 1 >= kMaxGroupDepth || !xml.Descend()) break;
    ReadLevel(xml, group, depth + 1);
    // The recursion left cursor_ on the group's last descendant; it is set back to the group.
    cursor_ = group;
    xml.SetPositions(xmlParent, xmlCurrent, groupPos);
  }

  // Then the links of this level, continuing the same sibling chain.
  xml.SetPositions(xmlParent, xmlCurrent, 0);
  while (xml.FindChild(u"a")) {
    auto node = std::make_unique<CVelFavouriteNode>();
    // Ids follow load order across levels. With two top-level links and one link inside a group,
    // the group's link is 1 and the top links are 2 and 3, because groups are read first.
    node->id = nextId_++;
    node->name = xml.ChildText();
    node->address = xml.ChildAttribute(u"href");
    Hang(parent, last, std::move(node));
  }
  xml.SetPositions(xmlParent, xmlCurrent, 0);
}

std::u16string CVelFavourite::UpdateUrl(std::int32_t version) {
  return plat::Format(u"%s%ld", ServerUrl(GetUpdateServer(), kUpdatePath), version);
}

void CVelFavourite::RequestUpdate(std::int32_t reload) {
  Lock();
  reload_ = reload;
  const std::u16string url = UpdateUrl(version_);
  // The downloader stages into this path plus its own ".tmp", so the list file is untouched until
  // OnDownloadComplete decides.
  const std::u16string destination = filePath_ + u".tmp";
  Unlock();
  Download(url.c_str(), destination.c_str());
}

void CVelFavourite::OnDownloadComplete() {
  // The downloaded candidate is deleted on every path except a successful move.
  const std::u16string downloaded = GetDestination();
  CXmlStore xml;
  std::int32_t newVersion = 0;
  // A failed transfer installs nothing; a reply must be a whole document.
  if (!IsSucceeded() || !xml.LoadFile(downloaded) || !xml.IsWellFormed() || !ReadVersion(xml, newVersion)) {
    plat::DeleteFile(downloaded);
    return;
  }
  Lock();
  // Version 0 never counts as newer. With version_ 3, a reply of 4 is installed; 3, 2 or 0 is
  // discarded.
  const bool newer = newVersion != 0 && version_ < newVersion;
  if (newer) {
    // The new list replaces the old one whole, or the old one stays.
    if (!plat::MoveFileWhole(downloaded, filePath_)) plat::DeleteFile(downloaded);
    // Without reload, the tree and version_ stay those of the old list until the next Load, so the
    // next request still carries the old version.
    if (reload_) Load(filePath_.c_str());
  }
  Unlock();
  if (!newer) plat::DeleteFile(downloaded);
}

const CVelFavouriteNode* CVelFavourite::FindLink(std::int32_t id) const {
  // Depth first: the node, its children, then its following siblings.
  std::vector<const CVelFavouriteNode*> pending;
  if (root_) pending.push_back(root_);
  while (!pending.empty()) {
    const CVelFavouriteNode* node = pending.back();
    pending.pop_back();
    if (node->id != 0 && node->id == id) return node;
    if (node->nextSibling) pending.push_back(node->nextSibling);
    if (node->firstChild) pending.push_back(node->firstChild);
  }
  return nullptr;
}

std::int32_t CVelFavourite::GetAddress(std::int32_t id, char16_t* buffer, std::int32_t length) {
  Lock();
  std::int32_t needed = 0;
  if (const CVelFavouriteNode* link = FindLink(id)) {
    // The length counts the terminating zero and is returned even when nothing is copied: the
    // address "abc" gives 4, and a length of 3 or a null buffer copies nothing.
    needed = static_cast<std::int32_t>(link->address.size()) + 1;
    if (buffer != nullptr && length >= needed) {
      link->address.copy(buffer, link->address.size());
      buffer[link->address.size()] = u'\0';
    }
  }
  Unlock();
  return needed;
}

std::int32_t CVelFavourite::GetNextId() {
  Lock();
  std::int32_t id = nextId_;
  Unlock();
  return id;
}

std::int32_t CVelFavourite::GetVersion() {
  Lock();
  std::int32_t version = version_;
  Unlock();
  return version;
}

std::u16string CVelFavourite::GetFilePath() {
  Lock();
  std::u16string path = filePath_;
  Unlock();
  return path;
}

// The tree's depth is bounded when it is loaded (kMaxGroupDepth), so the
// recursion is too.
int CVelFavourite::BuildLevel(const CVelFavouriteNode* first, plat::HMenu menu, std::uint32_t base,
                              std::uint32_t limit) {
  int letter = 0;
  for (const CVelFavouriteNode* node = first; node; node = node->nextSibling) {
    // Only appended items advance the letter, so a 27th item gets the character after 'Z'.
    const char16_t mark = static_cast<char16_t>(u'A' + letter);
    if (node->firstChild) {
      plat::HMenu popup = plat::CreatePopupMenu();
      if (BuildLevel(node->firstChild, popup, base, limit) > 0 &&
          plat::AppendMenu(menu, plat::MF_POPUP, reinterpret_cast<std::uintptr_t>(popup),
                           plat::Format(u"%s(&%c)", node->name, mark))) {
        ++letter;  // the menu owns the popup from here on
      } else {
        plat::DestroyMenu(popup);
      }
    } else if (node->id != 0) {
      // The sum is taken in 64 bits, so it cannot wrap below `limit`. With base 40000 and limit
      // 40100, id 99 gives 40099 and is kept; id 100 is skipped.
      const std::uint64_t command = std::uint64_t{base} + static_cast<std::uint32_t>(node->id);
      if (command >= limit) continue;
      if (plat::AppendMenu(menu, plat::MF_STRING, static_cast<std::uintptr_t>(command),
                           plat::Format(u"%s(&%c)", node->name, mark)))
        ++letter;
    }
    // A group without items is left out and takes no letter.
  }
  return letter;
}

int CVelFavourite::BuildMenu(plat::HMenu menu, std::uint32_t base, std::uint32_t limit) {
  if (!menu) return 0;
  Lock();
  const int added = BuildLevel(root_, menu, base, limit);
  Unlock();
  return added;
}

bool CVelFavourite::AppendAsSubmenu(plat::HMenu menu, int position, std::uint32_t base, const char16_t* caption,
                                    std::uint32_t limit) {
  if (!menu || position < 0) return false;
  plat::HMenu popup = plat::CreatePopupMenu();
  // Position 2 gives the caption letter 'C'. An empty popup, or one whose insert fails, is
  // destroyed.
  if (BuildMenu(popup, base, limit) > 0 &&
      plat::InsertMenu(menu, static_cast<std::uint32_t>(position), plat::MF_BYPOSITION | plat::MF_POPUP,
                       reinterpret_cast<std::uintptr_t>(popup),
                       plat::Format(u"%s(&%c)", caption, static_cast<char16_t>(u'A' + position))))
    return true;
  plat::DestroyMenu(popup);
  return false;
}

CVelFavourite* CVelFavourite::ListForCommand(CVelFavourite* maker, CVelFavourite* mine, std::int32_t offset,
                                             std::int32_t& id) {
  id = 0;
  if (offset < 1) return nullptr;
  const std::int32_t makerNext = maker ? maker->GetNextId() : 0;
  // With the maker's next id 6: offset 3 is maker id 3, offset 6 is maker id 6, and offset 8 is
  // the user's id 2. A null maker sends every offset to `mine` unchanged.
  if (offset > makerNext) {
    id = offset - makerNext;
    return mine;
  }
  id = offset;
  return maker;
}
