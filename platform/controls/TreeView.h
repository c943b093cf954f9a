// Tree view: items with text, a data value, an optional icon and children,
// shown indented with +/- boxes. Items are handles (TreeItem); the tree
// owns them. A tap on a box or on a selected item toggles it, a tap on an
// item selects it; Up/Down move the selection through the visible items,
// Right expands (or goes to the first child), Left collapses (or goes to the
// parent). Expanding sends TVN_ITEMEXPANDING first, so the parent can fill
// the children of an item marked SetHasChildren (a nonzero answer vetoes),
// then TVN_ITEMEXPANDED. Selection changes send TVN_SELCHANGING (user only,
// nonzero vetoes) and TVN_SELCHANGED with the TVC_ cause.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/Control.h"

namespace plat {

class Image;

class TreeView : public Control {
 public:
  TreeView();
  ~TreeView() override;

  // parent TVI_ROOT (or 0) for a top item; after TVI_FIRST, TVI_LAST or a
  // sibling. 0 on failure.
  TreeItem InsertItem(std::u16string_view text, TreeItem parent = TVI_ROOT, TreeItem after = TVI_LAST,
                      LParam data = 0);
  bool DeleteItem(TreeItem item);  // with its children; TVI_ROOT: everything
  bool DeleteAllItems() { return DeleteItem(TVI_ROOT); }

  std::u16string GetItemText(TreeItem item) const;
  bool SetItemText(TreeItem item, std::u16string_view text);
  LParam GetItemData(TreeItem item) const;
  bool SetItemData(TreeItem item, LParam data);
  // The icon drawn before the text (not owned; null for none).
  bool SetItemImage(TreeItem item, const Image* image);
  // Shows a + box before any children exist (filled on expansion).
  bool SetHasChildren(TreeItem item, bool has);

  TreeItem GetRootItem() const;  // the first top item
  TreeItem GetParentItem(TreeItem item) const;  // 0 for a top item
  TreeItem GetChildItem(TreeItem item) const;
  TreeItem GetNextSiblingItem(TreeItem item) const;
  TreeItem GetPrevSiblingItem(TreeItem item) const;
  int GetCount() const;

  bool Expand(TreeItem item, std::uint32_t action);  // TVE_; notifies
  bool IsExpanded(TreeItem item) const;
  TreeItem GetSelectedItem() const { return selected_; }
  bool SelectItem(TreeItem item);  // notifies with TVC_UNKNOWN
  bool EnsureVisible(TreeItem item);  // expands its parents and scrolls
  // The item at a client point, 0 for none.
  TreeItem HitTest(Point client) const;
  bool GetItemRect(TreeItem item, Rect& out) const;

 protected:
  std::u16string_view ClassName() const override { return u"SysTreeView32"; }
  bool WantsFocus() const override;
  void OnPaint(Painter& p, const Rect& invalid) override;
  void OnLButtonDown(Point pt, WParam keys) override;
  bool OnKeyDown(std::uint32_t vk) override;

 private:
  struct Node;
  Node* Find(TreeItem item) const;
  std::vector<Node*> VisibleNodes() const;
  bool Select(TreeItem item, std::uint32_t cause);
  int RowHeight() const;
  int Indent() const;
  std::unique_ptr<Node> root_;
  TreeItem selected_ = 0;
  int top_ = 0;  // first visible row
};

}  // namespace plat
