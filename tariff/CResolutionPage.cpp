/*
 * The shared base of the editor pages. The constructor installs the page's control table.
 * OnInitDialog creates the title, the soft keys and the page's own controls, then arranges them
 * from the anchor table; Relayout runs again on each size change. OnSetActive calls ShowValues
 * each time the page becomes current. Soft-key commands, Return and Escape go to sheet_.Next() or
 * sheet_.Back(). Tab and the arrow keys scroll the page to keep the focused control in view.
 */
#include "tariff/CResolutionPage.h"

#include "platform/base/Format.h"
#include "platform/controls/Control.h"
#include "platform/controls/Edit.h"
#include "platform/win/Automation.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "tariff/CResolutionSheet.h"
#include "tariff/UnitCode.h"
#include "ui/layout/DialogLayout.h"
#include "ui/layout/DialogScroll.h"
#include "ui/controls/Gradient.h"

namespace {

// The height of one line of a drop-down list; the anchor tables stretch the
// lists down the page (the phone sizes its drop-down that way), which here
// would draw the closed list that tall.
constexpr int kComboHeight = 22;
// Both heights are in unscaled units and go through ScaleForDpi before use.
constexpr int kTitleHeight = 22;

// Converts both corners of the child's screen rectangle into the parent's client coordinates.
plat::Rect ChildRect(plat::Hwnd parent, plat::Hwnd child) {
  plat::Rect r;
  plat::GetWindowRect(child, r);
  plat::Point tl{r.left, r.top}, br{r.right, r.bottom};
  plat::ScreenToClient(parent, tl);
  plat::ScreenToClient(parent, br);
  return {tl.x, tl.y, br.x, br.y};
}

}  // namespace

CResolutionPage::CResolutionPage(CResolutionSheet& sheet, const AnchorEntry* layout,
                                 std::span<const plat::DialogItem> items, plat::SoftKey left, plat::SoftKey right)
    : sheet_(sheet), layout_(layout), left_(std::move(left)), right_(std::move(right)) {
  SetTemplate(items);
}

bool CResolutionPage::OnInitDialog() {
  // The title is created first; OnSize skips arranging until the title window exists.
  title_.CreateControl(GetHwnd(), kIdResolutionTitle, {0, 0, plat::ScaleForDpi(200), plat::ScaleForDpi(kTitleHeight)},
                       plat::WS_VISIBLE | kSsLeft, u"编辑资费标准");
  CreateSoftKeys(left_, right_);
  // The page's own controls must exist before the first arrangement so that the anchor table can
  // place them.
  InitControls();
  Relayout();
  return true;
}

bool CResolutionPage::OnSetActive() {
  ShowValues();
  return true;
}

bool CResolutionPage::OnCommand(int id, int code, plat::Hwnd control) {
  // Only notification code 0, the code a menu command carries, counts as the step; the comma
  // expression makes the return value true.
  if (id == kCmdResolutionNext && code == 0) return sheet_.Next(), true;
  if (id == kCmdResolutionBack && code == 0) return sheet_.Back(), true;
  return plat::PropertyPage::OnCommand(id, code, control);
}

void CResolutionPage::OnOK() { sheet_.Next(); }
void CResolutionPage::OnCancel() { sheet_.Back(); }

bool CResolutionPage::OnKeyDown(std::uint32_t vk) {
  // The base handling runs first, and its result is returned unchanged for every key.
  const bool handled = plat::PropertyPage::OnKeyDown(vk);
  if (vk != plat::VK_TAB && vk != plat::VK_DOWN && vk != plat::VK_UP) return handled;
  // Keep the control that took the focus in view.
  ScrollState bar = GetDialogScroll(GetHwnd());
  plat::Hwnd focus = plat::GetFocus();
  // Scrolls only when the page has a scroll range and the focus is a direct child of this page.
  if (bar.HasRange() && focus && plat::GetParent(focus) == GetHwnd()) {
    int pos = PositionToShow(ChildRect(GetHwnd(), focus), DialogClientSize(GetHwnd()).cy, bar.pos);
    if (pos != bar.pos)
      plat::SendMessage(GetHwnd(), kMsgVScroll, plat::MakeWParam(kSbThumbPosition, pos), 0);
  }
  return handled;
}

void CResolutionPage::OnSize(int, int) {
  if (title_.GetHwnd()) Relayout();
}

void CResolutionPage::OnPaint(plat::Painter& p, const plat::Rect&) { PaintDialogScrollBar(GetHwnd(), p); }

plat::LResult CResolutionPage::HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) {
  // lParam 0 marks the page's own scroll bar; scroll messages from scroll-bar controls go to the
  // base.
  if (message == kMsgVScroll && lParam == 0) {
    HandleVScroll(plat::LowWord(wParam), plat::HighWord(wParam), GetHwnd());
    return 0;
  }
  return plat::PropertyPage::HandleMessage(message, wParam, lParam);
}

void CResolutionPage::Relayout() {
  // While an arrangement is running, any further call returns at once; this also covers calls that
  // arrive through size messages.
  if (arranging_ || !GetHwnd()) return;
  arranging_ = true;
  LayoutDialog(layout_, 0, GetHwnd());
  // After the anchor table has stretched the controls, each drop-down is brought back to one
  // line's height.
  const int h = plat::ScaleForDpi(kComboHeight);
  for (plat::Hwnd child : plat::GetChildWindows(GetHwnd())) {
    if (plat::GetClassName(child) != u"COMBOBOX") continue;
    plat::Rect r = ChildRect(GetHwnd(), child);
    if (r.Height() != h) plat::MoveWindow(child, r.left, r.top, r.Width(), h);
  }
  arranging_ = false;
}

void CResolutionPage::SetHeader(std::u16string_view text) {
  plat::SetWindowText(title_.GetHwnd(), text);
  // Erasing the background makes the old title text disappear.
  plat::InvalidateRect(title_.GetHwnd(), nullptr, true);
}

void CResolutionPage::FillUnits(int comboId, int family) {
  auto* box = GetItem<plat::ComboBox>(comboId);
  if (!box) return;
  box->ResetContent();
  // For family F the rows are F+4, F+3, F+2 and F+1 at rows 0 to 3.
  for (int step = 4; step >= 1; --step) {
    const int code = family + step;
    const int row = box->AddString(UnitName(code));
    box->SetItemData(row, code);
  }
}

void CResolutionPage::ShowUnit(int comboId, std::int32_t code, std::int32_t fallback) {
  auto* box = GetItem<plat::ComboBox>(comboId);
  if (!box) return;
  auto rowOf = [box](std::int32_t wanted) {
    for (int i = 0; i < box->GetCount(); ++i)
      if (box->GetItemData(i) == wanted) return i;
    return -1;
  };
  int row = rowOf(code);
  // If neither code is present, row stays -1 and the list shows no selection.
  if (row < 0) row = rowOf(fallback);
  box->SetCurSel(row);
}

std::int32_t CResolutionPage::SelectedUnit(int comboId) const {
  auto* box = GetItem<plat::ComboBox>(comboId);
  // Returns 0 when there is no list or nothing is chosen.
  if (!box || box->GetCurSel() < 0) return 0;
  return static_cast<std::int32_t>(box->GetItemData(box->GetCurSel()));
}

std::u16string CResolutionPage::FieldText(int id) const {
  plat::Control* c = GetControl(id);
  // Returns an empty string when the control is missing.
  return c ? c->GetText() : std::u16string();
}

void CResolutionPage::SetFieldText(int id, std::u16string_view text) {
  if (plat::Control* c = GetControl(id)) c->SetText(text);
}

void CResolutionPage::SetNumber(int id, std::int32_t value) { SetFieldText(id, plat::Format(u"%ld", value)); }

void CResolutionPage::Enable(int id, bool enable) {
  // Does nothing when the page has no child with that id.
  if (plat::Hwnd h = GetDlgItem(id)) plat::EnableWindow(h, enable);
}
