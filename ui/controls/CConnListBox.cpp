/*
 * Draws every row itself: the frame, an optional shared icon, the name cut with an ellipsis, and
 * two links measured in the underlined system font. Scrolling uses the list's own top_ index
 * rather than the base list's. Each paint and each press refreshes the link tracker with the rects
 * of the rows now shown, so a press is matched against the same geometry that was drawn. A press
 * on a link captures the stylus until release, where the tracker decides which message, if any,
 * goes to the parent.
 */
#include "ui/controls/CConnListBox.h"

#include <algorithm>

#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Resource.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"

namespace {

constexpr char16_t kViewLink[] = u"查看";
constexpr char16_t kDialLink[] = u"连接";
constexpr plat::Color kLinkColour = plat::Rgb(0, 0, 255);
// The text of a row is one line of the system font.
constexpr int kTextHeight = 16;

plat::Font LinkFont() {
  plat::Font f = plat::GetSystemFont();
  f.underline = true;
  return f;
}

// The width of a link's text, measured on a scratch surface when no paint
// is under way.
int LinkWidth(const char16_t* text) {
  plat::MemorySurface scratch(1, 1);
  scratch.GetPainter().SelectFont(LinkFont());
  return scratch.GetPainter().GetTextExtent(text).cx;
}

}  // namespace

CConnListBox::CConnListBox() = default;
CConnListBox::~CConnListBox() { plat::DestroyIcon(icon_); }

void CConnListBox::SetIcon(plat::Image* icon) {
  // When the same pointer is set again it is kept, not destroyed.
  if (icon_ != icon) plat::DestroyIcon(icon_);
  icon_ = icon;
  Redraw();
}

int CConnListBox::RowHeight() const {
  int iconHeight = icon_ ? icon_->Height() : 0;
  return IconListRowHeight(plat::ScaleForDpi(kTextHeight), iconHeight);
}

// Two pixels go to the frame. For a 100-pixel client and 20-pixel rows this gives 4, and it is
// never less than 1.
int CConnListBox::VisibleRows() const { return std::max(1, (ClientRect().Height() - 2) / RowHeight()); }

plat::Rect CConnListBox::RowRect(int index) const {
  plat::Rect c = ClientRect();
  // Rows above top_ get a negative y.
  int y = 1 + (index - top_) * RowHeight();
  return {1, y, c.right - 1, y + RowHeight()};
}

ConnLinkRects CConnListBox::LinksOf(const plat::Rect& row) const {
  // The widths are measured once for the process on first use and shared by every list.
  static const int viewWidth = LinkWidth(kViewLink);
  static const int dialWidth = LinkWidth(kDialLink);
  return ConnLinks(row, viewWidth, dialWidth);
}

bool CConnListBox::GetRowLinks(int index, ConnLinkRects& links) const {
  if (index < top_ || index >= GetCount() || index >= top_ + VisibleRows()) return false;
  links = LinksOf(RowRect(index));
  return true;
}

int CConnListBox::RowAt(plat::Point pt) const {
  if (pt.y < 1) return plat::LB_ERR;
  // With 20-pixel rows, a tap at y 45 lands on row top_ + 2.
  int i = top_ + (pt.y - 1) / RowHeight();
  return i < GetCount() ? i : plat::LB_ERR;
}

void CConnListBox::KeepInView(int index) {
  if (index < 0) return;
  // Scrolling down makes the index the last full row: top 0, 4 visible rows and index 6 give top
  // 3.
  if (index < top_) top_ = index;
  else if (index >= top_ + VisibleRows()) top_ = index - VisibleRows() + 1;
  top_ = std::clamp(top_, 0, std::max(0, GetCount() - 1));
}

void CConnListBox::OnPaint(plat::Painter& p, const plat::Rect&) {
  plat::Rect c = ClientRect();
  p.FillRect(c, plat::theme::kWindow);
  DrawFrame(p, c, HasFocus());
  p.SetClip({1, 1, c.right - 1, c.bottom - 1});
  p.SetBkMode(plat::TRANSPARENT);
  // The tracker holds only the rows drawn in this pass, so links of rows scrolled away are no
  // longer matched.
  links_.Clear();
  // Pulls top_ back when the list has shrunk below it.
  if (top_ >= GetCount()) top_ = std::max(0, GetCount() - 1);
  const int iconWidth = icon_ ? icon_->Width() : 0;
  for (int i = top_; i < GetCount(); ++i) {
    plat::Rect row = RowRect(i);
    if (row.top >= c.bottom) break;
    const bool selected = GetSel(i);
    if (selected) p.FillRect(row, plat::theme::kHighlight);
    if (icon_) p.DrawImage(row.left + 3, row.top + 2, *icon_);
    ConnLinkRects links = LinksOf(row);
    p.SelectFont(plat::GetSystemFont());
    p.SetTextColor(selected ? plat::theme::kHighlightText : IsEnabled() ? plat::theme::kText : plat::theme::kGrayText);
    // The name stops 4 pixels short of the first link.
    plat::Rect text{row.left + iconWidth + 6, row.top, links.view.left - 4, row.bottom};
    p.DrawText(GetString(i), text, plat::DT_VCENTER | plat::DT_SINGLELINE | plat::DT_NOPREFIX | plat::DT_END_ELLIPSIS);
    p.SelectFont(LinkFont());
    p.SetTextColor(kLinkColour);
    p.DrawText(kViewLink, links.view, plat::DT_VCENTER | plat::DT_SINGLELINE | plat::DT_NOPREFIX);
    p.DrawText(kDialLink, links.dial, plat::DT_VCENTER | plat::DT_SINGLELINE | plat::DT_NOPREFIX);
    links_.RowDrawn(i, links);
  }
}

void CConnListBox::OnLButtonDown(plat::Point pt, plat::WParam) {
  // Rows not drawn yet (a tap before the first paint) are matched as well.
  for (int i = top_; i < GetCount() && i < top_ + VisibleRows(); ++i) links_.RowDrawn(i, LinksOf(RowRect(i)));
  if (links_.Press(pt)) {
    tracking_ = true;
    // Capture keeps the release coming here even when the stylus leaves the list.
    plat::SetCapture(GetHwnd());
    return;
  }
  int i = RowAt(pt);
  if (i == plat::LB_ERR) return;
  // A tap on the row already selected stands for a double tap.
  if (GetCurSel() == i) {
    NotifyCommand(plat::LBN_DBLCLK);
    return;
  }
  SetCurSel(i);
  KeepInView(i);
  NotifyCommand(plat::LBN_SELCHANGE);
}

void CConnListBox::OnLButtonUp(plat::Point pt, plat::WParam) {
  if (!tracking_) return;
  tracking_ = false;
  plat::ReleaseCapture();
  int row = -1;
  std::uint32_t message = links_.Release(pt, row);
  // The row index travels in wParam, and nothing is posted when the tracker returns no message.
  if (message && row >= 0) plat::PostMessage(GetParentWindow(), message, static_cast<plat::WParam>(row), 0);
}

bool CConnListBox::OnKeyDown(std::uint32_t vk) {
  if (vk != plat::VK_UP && vk != plat::VK_DOWN) return ListBox::OnKeyDown(vk);
  int cur = GetCurSel();
  // With no selection, either key goes to row 0.
  int next = cur < 0 ? 0 : cur + (vk == plat::VK_UP ? -1 : 1);
  if (GetCount() == 0 || next < 0 || next >= GetCount()) return ListBox::OnKeyDown(vk);  // on to the dialog
  SetCurSel(next);
  KeepInView(next);
  // The list paints its own selection, so the new one needs a repaint.
  Redraw();
  NotifyCommand(plat::LBN_SELCHANGE);
  return true;
}
