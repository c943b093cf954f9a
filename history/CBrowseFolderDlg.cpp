/*
 * Builds a folder-picking dialog around a tree whose root is "\". Folders are listed only when a
 * node is expanded or a path is looked up. FillChildren marks each node so it is listed once,
 * PathOf turns a node back into a device path through JoinPath, and every selection change copies
 * that path into the edit field. OK returns the field's text, which the user may also have typed.
 */
#include "history/CBrowseFolderDlg.h"

#include "platform/controls/Edit.h"
#include "platform/controls/TreeView.h"
#include "platform/base/Text.h"
#include "platform/fs/DeviceFs.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"
#include "ui/layout/DialogLayout.h"
#include "ui/layout/DialogTables.h"
#include "ui/controls/Gradient.h"

namespace {

using plat::ControlKind;
using plat::WS_TABSTOP;
using plat::WS_VISIBLE;

const plat::DialogItem kItems[] = {
    {ControlKind::Edit, CBrowseFolderDlg::kPath, u"", {0, 0, 170, 22}, WS_VISIBLE | WS_TABSTOP},
    {ControlKind::Button, CBrowseFolderDlg::kCancelButton, u"取消", {0, 0, 56, 22}, WS_VISIBLE | WS_TABSTOP},
    {ControlKind::TreeView, CBrowseFolderDlg::kTree, u"", {0, 0, 228, 200},
     WS_VISIBLE | WS_TABSTOP | plat::TVS_HASBUTTONS | plat::TVS_HASLINES | plat::TVS_LINESATROOT},
};

// Node data: whether the node's folders have been listed.
constexpr plat::LParam kListed = 1;

// A small closed folder, drawn once per dialog.
std::unique_ptr<plat::Image> MakeFolderIcon() {
  const int s = plat::ScaleForDpi(16);
  std::unique_ptr<plat::Image> icon(plat::Image::Create(s, s));
  if (!icon) return nullptr;
  plat::Painter p(icon->Surface());
  // Maps 16-unit design coordinates onto the scaled size; at s = 32, px(5) is 10.
  auto px = [&](int v) { return v * s / 16; };
  const plat::Color edge = 0x00207FB0, tab = 0x0050C8F0, body = 0x0070D8F8;
  p.FillRect({px(1), px(3), px(7), px(5)}, tab);
  p.FillRect({px(1), px(5), px(15), px(14)}, body);
  p.FrameRect({px(1), px(5), px(15), px(14)}, edge);
  // The tab's frame reaches one pixel below px(5), where the body's frame begins, so the two
  // outlines join.
  p.FrameRect({px(1), px(3), px(7), px(5) + 1}, edge);
  return icon;
}

}  // namespace

// Only the title and template are set here; the controls and the icon come in OnInitDialog.
CBrowseFolderDlg::CBrowseFolderDlg() {
  SetTitle(u"选择文件位置");
  SetTemplate(kItems);
}

CBrowseFolderDlg::~CBrowseFolderDlg() {
  // The tree draws the icon: the window goes before the picture does.
  Destroy();
}

// A "\" name resets the path to the root, and other names are joined with a single backslash.
// Example: {"\", "Docs", "a"} gives "\" then "\Docs" (no extra separator after the root) then
// "\Docs\a". An empty list gives an empty string.
std::u16string CBrowseFolderDlg::JoinPath(const std::vector<std::u16string>& namesFromRoot) {
  std::u16string path;
  for (const std::u16string& name : namesFromRoot) {
    if (name == u"\\") {
      path = u"\\";
      continue;
    }
    if (path.empty() || path.back() != u'\\') path += u'\\';
    path += name;
  }
  return path;
}

// A failed listing yields no folders. Only each name and the one kept before it are compared, so
// case variants are dropped only when the listing puts them next to each other.
std::vector<std::u16string> CBrowseFolderDlg::SubFolders(const std::u16string& folder) {
  std::vector<plat::FindEntry> entries;
  std::vector<std::u16string> names;
  if (!plat::FindFiles(folder, u"*.*", entries)) return names;
  for (const plat::FindEntry& e : entries) {
    // Hidden folders of the device (".net") are not the user's to choose.
    if (!e.isDirectory || e.name.empty() || e.name[0] == u'.') continue;
    // Two spellings of one folder ("Windows", "windows") are one folder to
    // the device, which opens the first in byte order: show that one.
    if (!names.empty() && plat::EqualsNoCase(names.back(), e.name)) continue;
    names.push_back(e.name);
  }
  return names;
}

plat::TreeView* CBrowseFolderDlg::Tree() const { return GetItem<plat::TreeView>(kTree); }

// Climbs from the node to the root, putting each text in front; the root's text "\" makes the
// result absolute. Item 0 gives an empty path.
std::u16string CBrowseFolderDlg::PathOf(plat::TreeItem item) const {
  plat::TreeView* tree = Tree();
  std::vector<std::u16string> names;
  for (; tree && item; item = tree->GetParentItem(item)) names.insert(names.begin(), tree->GetItemText(item));
  return JoinPath(names);
}

// The node is marked before listing, so an empty or failed listing is not retried on later
// expansions. Each child is shown as expandable before its own folders are known; an empty listing
// removes the node's expand button.
void CBrowseFolderDlg::FillChildren(plat::TreeItem item) {
  plat::TreeView* tree = Tree();
  if (!tree || tree->GetItemData(item) == kListed) return;
  tree->SetItemData(item, kListed);
  const std::vector<std::u16string> folders = SubFolders(PathOf(item));
  for (const std::u16string& name : folders) {
    plat::TreeItem child = tree->InsertItem(name, item);
    tree->SetItemImage(child, folderIcon_.get());
    tree->SetHasChildren(child, true);
  }
  if (folders.empty()) tree->SetHasChildren(item, false);
}

// Skips runs of backslashes, so "\\Docs\\\a" visits "Docs" then "a". Each parent is listed before
// its children are searched, and names match without regard to case. An empty path or "\" selects
// the root, and a missing name makes node 0, which ends the walk.
plat::TreeItem CBrowseFolderDlg::SelectPath(const std::u16string& path) {
  plat::TreeView* tree = Tree();
  if (!tree) return 0;
  plat::TreeItem node = tree->GetRootItem();
  std::size_t at = 0;
  while (node) {
    while (at < path.size() && path[at] == u'\\') ++at;
    if (at >= path.size()) break;
    const std::size_t next = path.find(u'\\', at);
    const std::u16string name = path.substr(at, next == std::u16string::npos ? std::u16string::npos : next - at);
    at = next == std::u16string::npos ? path.size() : next;
    FillChildren(node);
    plat::TreeItem child = tree->GetChildItem(node);
    while (child && !plat::EqualsNoCase(tree->GetItemText(child), name)) child = tree->GetNextSiblingItem(child);
    node = child;
  }
  if (node) {
    tree->EnsureVisible(node);
    tree->SelectItem(node);
  }
  return node;
}

// The icon is made before the root is inserted, because tree items keep a pointer to it.
bool CBrowseFolderDlg::OnInitDialog() {
  title_.CreateControl(GetHwnd(), kTitle, {0, 0, 240, plat::ScaleForDpi(22)}, WS_VISIBLE | kSsLeft,
                       u"选择文件位置：");
  folderIcon_ = MakeFolderIcon();
  if (plat::TreeView* tree = Tree()) {
    plat::TreeItem root = tree->InsertItem(u"\\");
    tree->SetItemImage(root, folderIcon_.get());
    tree->SetHasChildren(root, true);
    tree->Expand(root, plat::TVE_EXPAND);
    tree->SelectItem(root);
  }
  CreateSoftKeys({u"确定", plat::IDOK, nullptr}, {u"取消", plat::IDCANCEL, nullptr});
  LayoutDialog(kLayoutBrowseFolderDlg, 0, GetHwnd());
  return true;
}

// Size messages can arrive before the title control exists, so layout waits for it.
void CBrowseFolderDlg::OnSize(int, int) {
  if (title_.GetHwnd()) LayoutDialog(kLayoutBrowseFolderDlg, 0, GetHwnd());
}

// Only expansion fills children, not collapse. A selection change overwrites whatever the user
// typed in the path field.
plat::LResult CBrowseFolderDlg::OnNotify(int id, plat::NmHdr& hdr) {
  if (id != kTree) return 0;
  auto& nm = reinterpret_cast<plat::NmTreeView&>(hdr);
  if (hdr.code == plat::TVN_ITEMEXPANDING && (nm.action & plat::TVE_EXPAND)) FillChildren(nm.itemNew);
  if (hdr.code == plat::TVN_SELCHANGED)
    if (auto* edit = GetItem<plat::Edit>(kPath)) edit->SetText(PathOf(nm.itemNew));
  return 0;
}

// The result is the field's text, which need not name a node in the tree.
void CBrowseFolderDlg::OnOK() {
  auto* edit = GetItem<plat::Edit>(kPath);
  path_ = edit ? edit->GetText() : std::u16string();
  EndDialog(plat::IDOK);
}

void CBrowseFolderDlg::OnCancel() {
  path_.clear();
  EndDialog(plat::IDCANCEL);
}

// Vertical scroll messages go to the layout scroller with their low and high words; all other
// messages go to the base dialog.
plat::LResult CBrowseFolderDlg::HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) {
  if (message == kMsgVScroll) {
    HandleVScroll(plat::LowWord(wParam), plat::HighWord(wParam), GetHwnd());
    return 0;
  }
  return plat::Dialog::HandleMessage(message, wParam, lParam);
}
