/*
 * Stores items as a tree of Node objects, owned through unique_ptrs under a hidden root, and hands
 * out each node's address as its TreeItem. Every call that takes a handle looks it up with Find, a
 * full walk, so a handle is used only if some node in the tree has that address. Layout is the
 * pre-order list from VisibleNodes, which skips the children of collapsed nodes; a row's index in
 * it, minus top_, gives its place on screen for painting, hit testing, scrolling and the arrow
 * keys. Expansion and selection changes go through Expand and Select, which send the
 * notifications.
 */
#include "platform/controls/TreeView.h"

#include <algorithm>
#include <functional>

#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"

namespace plat {

struct TreeView::Node {
  std::u16string text;
  LParam data = 0;
  const Image* image = nullptr;
  bool hasChildren = false;
  bool expanded = false;
  Node* parent = nullptr;
  int depth = -1;  // the hidden root is -1
  std::vector<std::unique_ptr<Node>> children;
  TreeItem Handle() { return reinterpret_cast<TreeItem>(this); }
};

TreeView::TreeView() : root_(std::make_unique<Node>()) { root_->expanded = true; }
TreeView::~TreeView() = default;

int TreeView::RowHeight() const { return ScaleForDpi(theme::kRowHeight); }
int TreeView::Indent() const { return ScaleForDpi(14); }
bool TreeView::WantsFocus() const { return CanFocus(); }

// Handles are node addresses, checked against the tree before use.
TreeView::Node* TreeView::Find(TreeItem item) const {
  // TVI_ROOT and 0 name no node, so callers that rely on Find alone reject them; callers that
  // accept the root test for it first.
  if (item == TVI_ROOT || item == 0) return nullptr;
  std::function<Node*(Node*)> walk = [&](Node* n) -> Node* {
    for (auto& c : n->children) {
      if (c->Handle() == item) return c.get();
      if (Node* f = walk(c.get())) return f;
    }
    return nullptr;
  };
  return walk(root_.get());
}

TreeItem TreeView::InsertItem(std::u16string_view text, TreeItem parent, TreeItem after, LParam data) {
  Node* p = (parent == TVI_ROOT || parent == 0) ? root_.get() : Find(parent);
  if (!p) return 0;
  auto node = std::make_unique<Node>();
  node->text = std::u16string(text);
  node->data = data;
  node->parent = p;
  // Top items get depth 0 from the root's -1; painting indents each row by its depth.
  node->depth = p->depth + 1;
  auto& kids = p->children;
  auto pos = kids.end();
  if (after == TVI_FIRST) {
    pos = kids.begin();
  } else if (after != TVI_LAST) {
    auto it = std::find_if(kids.begin(), kids.end(), [&](auto& c) { return c->Handle() == after; });
    // A sibling handle that is not among the parent's children leaves pos at the end, so the item
    // is appended.
    if (it != kids.end()) pos = it + 1;
  }
  TreeItem h = node->Handle();
  kids.insert(pos, std::move(node));
  Redraw();
  return h;
}

bool TreeView::DeleteItem(TreeItem item) {
  if (item == TVI_ROOT) {
    // Frees the whole tree and resets the selection and scroll position without sending any
    // notification.
    root_->children.clear();
    selected_ = 0;
    top_ = 0;
    Redraw();
    return true;
  }
  Node* n = Find(item);
  if (!n) return false;
  // The selection goes when it lies in the deleted branch.
  for (Node* s = Find(selected_); s; s = s->parent)
    if (s == n) {
      // Clears selected_ without notifying when the selection is n itself or lies anywhere under
      // it.
      selected_ = 0;
      break;
    }
  auto& kids = n->parent->children;
  // Erasing the owning unique_ptr frees n and its whole subtree; the search cannot miss, because
  // n's parent holds n.
  kids.erase(std::find_if(kids.begin(), kids.end(), [&](auto& c) { return c.get() == n; }));
  Redraw();
  return true;
}

std::u16string TreeView::GetItemText(TreeItem item) const {
  Node* n = Find(item);
  return n ? n->text : std::u16string();
}

bool TreeView::SetItemText(TreeItem item, std::u16string_view text) {
  Node* n = Find(item);
  if (!n) return false;
  n->text = std::u16string(text);
  Redraw();
  return true;
}

LParam TreeView::GetItemData(TreeItem item) const {
  Node* n = Find(item);
  return n ? n->data : 0;
}

bool TreeView::SetItemData(TreeItem item, LParam data) {
  Node* n = Find(item);
  if (!n) return false;
  n->data = data;
  return true;
}

bool TreeView::SetItemImage(TreeItem item, const Image* image) {
  Node* n = Find(item);
  if (!n) return false;
  n->image = image;
  Redraw();
  return true;
}

bool TreeView::SetHasChildren(TreeItem item, bool has) {
  Node* n = Find(item);
  if (!n) return false;
  n->hasChildren = has;
  Redraw();
  return true;
}

TreeItem TreeView::GetRootItem() const { return root_->children.empty() ? 0 : root_->children[0]->Handle(); }

TreeItem TreeView::GetParentItem(TreeItem item) const {
  Node* n = Find(item);
  // A top item's parent is the hidden root, which is reported as 0.
  return n && n->parent != root_.get() ? n->parent->Handle() : 0;
}

TreeItem TreeView::GetChildItem(TreeItem item) const {
  // Unlike the other getters this one accepts TVI_ROOT, and then gives the first top item, as
  // GetRootItem does.
  Node* n = (item == TVI_ROOT) ? root_.get() : Find(item);
  return n && !n->children.empty() ? n->children[0]->Handle() : 0;
}

TreeItem TreeView::GetNextSiblingItem(TreeItem item) const {
  Node* n = Find(item);
  if (!n) return 0;
  auto& kids = n->parent->children;
  for (std::size_t i = 0; i + 1 < kids.size(); ++i)
    if (kids[i].get() == n) return kids[i + 1]->Handle();
  return 0;
}

TreeItem TreeView::GetPrevSiblingItem(TreeItem item) const {
  Node* n = Find(item);
  if (!n) return 0;
  auto& kids = n->parent->children;
  for (std::size_t i = 1; i < kids.size(); ++i)
    if (kids[i].get() == n) return kids[i - 1]->Handle();
  return 0;
}

int TreeView::GetCount() const {
  std::function<int(const Node*)> count = [&](const Node* n) {
    int c = 0;
    // Counts every node under the root, collapsed branches included; the root itself is not
    // counted.
    for (auto& k : n->children) c += 1 + count(k.get());
    return c;
  };
  return count(root_.get());
}

bool TreeView::Expand(TreeItem item, std::uint32_t action) {
  Node* n = Find(item);
  if (!n) return false;
  // TVE_EXPAND, or TVE_TOGGLE on a collapsed item, expands; every other action collapses.
  bool expand = action == TVE_EXPAND || (action == TVE_TOGGLE && !n->expanded);
  // An item already in the wanted state succeeds with no notification.
  if (expand == n->expanded) return true;
  NmTreeView nm;
  nm.action = expand ? TVE_EXPAND : TVE_COLLAPSE;
  nm.itemNew = item;
  nm.lParamNew = n->data;
  if (NotifyParent(nm.hdr, TVN_ITEMEXPANDING) != 0) return false;
  if (!(n = Find(item))) return false;  // the parent may have rebuilt the tree
  n->expanded = expand;
  if (!expand) {  // a selection inside the closed branch moves up to it
    for (Node* s = Find(selected_); s; s = s->parent)
      if (s->parent == n) {
        // When the selection is a descendant of the closing item, at any depth, it moves to that
        // item. TVC_UNKNOWN means the parent cannot veto the move.
        Select(item, TVC_UNKNOWN);
        break;
      }
  }
  Redraw();
  NotifyParent(nm.hdr, TVN_ITEMEXPANDED);
  return true;
}

bool TreeView::IsExpanded(TreeItem item) const {
  Node* n = Find(item);
  return n && n->expanded;
}

// Pre-order: each item comes before its children, which are listed only if it is expanded, so the
// index in this list is the row number. The list is rebuilt on every call.
std::vector<TreeView::Node*> TreeView::VisibleNodes() const {
  std::vector<Node*> out;
  std::function<void(Node*)> walk = [&](Node* n) {
    for (auto& c : n->children) {
      out.push_back(c.get());
      if (c->expanded) walk(c.get());
    }
  };
  walk(root_.get());
  return out;
}

bool TreeView::Select(TreeItem item, std::uint32_t cause) {
  // Reselecting the same item succeeds without notifications; item 0 clears the selection.
  if (item == selected_) return true;
  Node* n = item ? Find(item) : nullptr;
  if (item && !n) return false;
  NmTreeView nm;
  nm.action = cause;
  nm.itemOld = selected_;
  nm.itemNew = item;
  nm.lParamOld = GetItemData(selected_);
  nm.lParamNew = n ? n->data : 0;
  // Only user-caused changes can be vetoed; TVN_SELCHANGED is sent in every case that gets this
  // far.
  if (cause != TVC_UNKNOWN && NotifyParent(nm.hdr, TVN_SELCHANGING) != 0) return false;
  selected_ = item;
  if (item) EnsureVisible(item);
  Redraw();
  NotifyParent(nm.hdr, TVN_SELCHANGED);
  return true;
}

bool TreeView::SelectItem(TreeItem item) { return Select(item, TVC_UNKNOWN); }

bool TreeView::EnsureVisible(TreeItem item) {
  Node* n = Find(item);
  if (!n) return false;
  // Opens every ancestor directly, without TVN_ITEMEXPANDING, so parents that fill in children on
  // expansion are not asked.
  for (Node* p = n->parent; p && p != root_.get(); p = p->parent) p->expanded = true;
  auto rows = VisibleNodes();
  int i = static_cast<int>(std::find(rows.begin(), rows.end(), n) - rows.begin());
  int page = std::max(1, (ClientRect().Height() - 2) / RowHeight());
  if (i < top_) top_ = i;
  else if (i >= top_ + page) top_ = i - page + 1;
  Redraw();
  return true;
}

TreeItem TreeView::HitTest(Point client) const {
  if (client.y < 1) return 0;
  auto rows = VisibleNodes();
  // Skips the 1-pixel frame; a point below the last row gives 0.
  int i = top_ + (client.y - 1) / RowHeight();
  return i < static_cast<int>(rows.size()) ? rows[i]->Handle() : 0;
}

bool TreeView::GetItemRect(TreeItem item, Rect& out) const {
  auto rows = VisibleNodes();
  Node* n = Find(item);
  auto it = std::find(rows.begin(), rows.end(), n);
  if (!n || it == rows.end()) return false;
  int i = static_cast<int>(it - rows.begin()) - top_;
  // Rows scrolled above top_ have no rect, and items hidden under collapsed parents are not in
  // rows at all.
  if (i < 0) return false;
  out = {1, 1 + i * RowHeight(), ClientRect().right - 1, 1 + (i + 1) * RowHeight()};
  return true;
}

void TreeView::OnPaint(Painter& p, const Rect&) {
  Rect r = ClientRect();
  p.FillRect(r, theme::kWindow);
  DrawFrame(p, r, HasFocus());
  p.SetClip({1, 1, r.right - 1, r.bottom - 1});
  p.SetBkMode(TRANSPARENT);
  auto rows = VisibleNodes();
  int h = RowHeight(), ind = Indent(), box = ScaleForDpi(9);
  int y = 1;
  for (int i = top_; i < static_cast<int>(rows.size()) && y < r.bottom; ++i, y += h) {
    Node* n = rows[i];
    // Indents by depth: at depth 2 with an indent of 14, the box starts at x 30 and the text area
    // at 44.
    int x = 2 + n->depth * ind;
    if (n->hasChildren || !n->children.empty()) {
      Rect b{x, y + (h - box) / 2, x + box, y + (h - box) / 2 + box};
      p.FillRect(b, theme::kWindow);
      p.FrameRect(b, theme::kFrame);
      int cy = (b.top + b.bottom) / 2, cx = (b.left + b.right) / 2;
      p.Line(b.left + 2, cy, b.right - 2, cy, theme::kText);
      // The minus bar is always drawn; while the item is collapsed, the added vertical bar turns
      // it into a plus.
      if (!n->expanded) p.Line(cx, b.top + 2, cx, b.bottom - 2, theme::kText);
    }
    x += ind;
    if (n->image) {
      p.DrawImage(x, y + (h - n->image->Height()) / 2, *n->image);
      x += n->image->Width() + 2;
    }
    // The highlight spans the text width plus a small pad, not the whole row.
    Rect text{x, y, x + p.GetTextExtent(n->text).cx + ScaleForDpi(4), y + h};
    bool sel = n->Handle() == selected_;
    if (sel) p.FillRect(text, HasFocus() ? theme::kHighlight : theme::kFace);
    p.SetTextColor(sel && HasFocus() ? theme::kHighlightText : IsEnabled() ? theme::kText : theme::kGrayText);
    p.DrawText(n->text, Rect{x + 2, y, text.right, y + h}, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

void TreeView::OnLButtonDown(Point pt, WParam) {
  TreeItem item = HitTest(pt);
  Node* n = Find(item);
  if (!n) return;
  // The box column ends where the text begins, at 2 + (depth + 1) * Indent().
  int boxRight = 2 + n->depth * Indent() + Indent();
  // A tap in the box column only toggles. A tap on the selected item toggles it, and Select then
  // returns at once because the item is unchanged.
  if (pt.x < boxRight || item == selected_) {
    Expand(item, TVE_TOGGLE);
    if (pt.x < boxRight) return;
  }
  Select(item, TVC_BYMOUSE);
}

bool TreeView::OnKeyDown(std::uint32_t vk) {
  auto rows = VisibleNodes();
  Node* cur = Find(selected_);
  int i = cur ? static_cast<int>(std::find(rows.begin(), rows.end(), cur) - rows.begin()) : -1;
  switch (vk) {
    case VK_UP:
    case VK_DOWN: {
      // With no selection, both keys start at row 0; past either end the key goes to Control.
      int next = i < 0 ? 0 : i + (vk == VK_UP ? -1 : 1);
      if (next < 0 || next >= static_cast<int>(rows.size())) return Control::OnKeyDown(vk);
      Select(rows[next]->Handle(), TVC_BYKEYBOARD);
      return true;
    }
    case VK_RIGHT:
      if (!cur) return true;
      // A collapsed item with possible or real children expands; an expanded item with children
      // moves the selection to its first child; a leaf does nothing.
      if (!cur->expanded && (cur->hasChildren || !cur->children.empty())) Expand(selected_, TVE_EXPAND);
      else if (!cur->children.empty()) Select(cur->children[0]->Handle(), TVC_BYKEYBOARD);
      return true;
    case VK_LEFT:
      if (!cur) return true;
      // A top item that is already collapsed stays put, since its parent is the hidden root.
      if (cur->expanded) Expand(selected_, TVE_COLLAPSE);
      else if (cur->parent != root_.get()) Select(cur->parent->Handle(), TVC_BYKEYBOARD);
      return true;
    default:
      return Control::OnKeyDown(vk);
  }
}

}  // namespace plat
