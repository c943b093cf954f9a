// A bookmark list: the tree of groups and links read from one XML file, and
// the download that replaces that file with a newer list from the update
// server.
//
// File: root "Bytrove" with a child "Version value=N", then "Group name=..."
// elements (nested) and "a href=...">title</a>" links. On every level the
// groups come first in file order, then the links in file order; links are
// numbered 1, 2, 3, ... in load order, groups have id 0.
//
// Everything that reads or changes the tree takes the list's lock (the
// downloader's), because an update completes on the worker thread while the
// user-interface thread reads the list. Callers that walk Root() themselves
// (the menu) hold Lock() around the walk.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "online/CVelDownLoad.h"
#include "platform/win/Menu.h"

class CXmlStore;

// One item of the tree, in first-child / next-sibling form.
struct CVelFavouriteNode {
  std::int32_t id = 0;        // 0 for a group, 1 or more for a link
  std::u16string name;        // group name or link title
  std::u16string address;     // the link's address; empty for a group
  CVelFavouriteNode* parent = nullptr;  // the parent group, or the previous sibling
  CVelFavouriteNode* firstChild = nullptr;
  CVelFavouriteNode* nextSibling = nullptr;
};

class CVelFavourite : public CVelDownLoad {
 public:
  // Groups nested deeper than this are not entered (a hostile file cannot
  // exhaust the stack).
  static constexpr int kMaxGroupDepth = 32;

  CVelFavourite();
  ~CVelFavourite() override;

  // Stores the path, clears the tree and loads the file.
  void Open(const char16_t* path);
  // Under the lock: clears the tree and reads the file. A file that does not
  // load or has no "Version" leaves an empty tree and the version unchanged.
  // True when the tree was read.
  bool Load(const char16_t* path);
  // Downloads the newer-list request for this list's version to the list's
  // path + ".tmp"; with `reload` set a stored newer list loads at once.
  void RequestUpdate(std::int32_t reload);
  // Under the lock: the address of link `id` is copied when it fits with its
  // terminating zero. Returns the address length + 1, or 0 when no link has
  // that id.
  std::int32_t GetAddress(std::int32_t id, char16_t* buffer, std::int32_t length);
  std::int32_t GetNextId();

  // Menus. Groups with items become popups, links become commands
  // base + id; every level letters its captions "%s(&%c)" with A, B, C, ...
  // Links whose command would reach `limit` are left out (the commands after
  // the bookmark range belong to other menus). Every popup made is owned by
  // the menu it was put in; a popup left empty is destroyed at once.
  static constexpr std::uint32_t kNoCommandLimit = 0xFFFFFFFF;
  // Under the lock: appends the tree's items to `menu`. Returns the items
  // appended to `menu` itself.
  int BuildMenu(plat::HMenu menu, std::uint32_t base, std::uint32_t limit = kNoCommandLimit);
  // The tree as one popup, inserted at `position` of `menu` with the caption
  // "%s(&%c)" (caption, 'A' + position) when it has any item. True when it
  // was inserted.
  bool AppendAsSubmenu(plat::HMenu menu, int position, std::uint32_t base, const char16_t* caption,
                       std::uint32_t limit = kNoCommandLimit);
  // Which list a command offset (command - first bookmark command) opens:
  // offsets up to the maker's next id are the maker's ids, later ones the
  // user's, counted after the maker's next id. Null for offsets below 1.
  static CVelFavourite* ListForCommand(CVelFavourite* maker, CVelFavourite* mine, std::int32_t offset,
                                       std::int32_t& id);

  std::int32_t GetVersion();
  std::u16string GetFilePath();
  // The first item of the top level; walk it under Lock().
  const CVelFavouriteNode* Root() const { return root_; }

  // The request path on the update server, with the version appended.
  static std::u16string UpdateUrl(std::int32_t version);

  void OnDownloadComplete() override;

 private:
  void Clear();
  void ReadLevel(CXmlStore& xml, CVelFavouriteNode* parent, int depth);
  CVelFavouriteNode* Hang(CVelFavouriteNode* parent, CVelFavouriteNode*& last, std::unique_ptr<CVelFavouriteNode> node);
  const CVelFavouriteNode* FindLink(std::int32_t id) const;
  int BuildLevel(const CVelFavouriteNode* first, plat::HMenu menu, std::uint32_t base, std::uint32_t limit);

  std::int32_t nextId_ = 1;
  CVelFavouriteNode* root_ = nullptr;
  CVelFavouriteNode* cursor_ = nullptr;  // where loading hangs the next item
  std::int32_t version_ = 0;
  std::u16string filePath_;
  std::int32_t reload_ = 0;
  std::vector<std::unique_ptr<CVelFavouriteNode>> nodes_;  // owns every node of the tree
};
