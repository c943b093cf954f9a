/*
 * Holds what both list pages share. The page creates its list box and the four buttons, reads and
 * redraws the list's selection, and routes button clicks to the pure virtual actions the
 * subclasses implement. Subclasses pass Selection() to the CSetupRules helpers and then repaint
 * with ShowRows.
 */
#include "ui/setup/CSetupListPage.h"

#include "platform/win/Messages.h"

CSetupListPage::CSetupListPage(const AnchorEntry* table, std::u16string_view caption, SettingsRecord* record,
                               CDataCenter* model)
    : CSetupPage(table, caption, record), model_(model) {}

void CSetupListPage::CreateListControls() {
  plat::Hwnd me = GetHwnd();
  // Every list control is visible and reachable with Tab, which is what TakesFocus and the focus
  // order rely on.
  const std::uint32_t tab = plat::WS_VISIBLE | plat::WS_TABSTOP;
  add_.CreateControl(me, kSetupAdd, SetupRect(56, 24), tab, u"添加");
  up_.CreateControl(me, kSetupUp, SetupRect(56, 24), tab, u"向上");
  down_.CreateControl(me, kSetupDown, SetupRect(56, 24), tab, u"向下");
  delete_.CreateControl(me, kSetupDelete, SetupRect(56, 24), tab, u"删除");
  // Multiple selection lets the move and delete actions work on several rows at once.
  list_.CreateControl(me, kSetupList, SetupRect(160, 200), tab | plat::LBS_MULTIPLESEL);
}

// One flag per row, in list order; an empty list gives an empty vector.
std::vector<bool> CSetupListPage::Selection() const {
  std::vector<bool> sel(static_cast<std::size_t>(list_.GetCount()));
  for (std::size_t i = 0; i < sel.size(); ++i) sel[i] = list_.GetSel(static_cast<int>(i));
  return sel;
}

// Rebuilds the whole list. Rows past the end of `selected` are left unselected, so passing {}
// clears the selection.
void CSetupListPage::ShowRows(const std::vector<std::u16string>& texts, const std::vector<bool>& selected) {
  list_.ResetContent();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    list_.AddString(texts[i]);
    if (i < selected.size() && selected[i]) list_.SetSel(static_cast<int>(i), true);
  }
}

// Only clicks of the four buttons are handled here; every other command, including the soft keys,
// goes to CSetupPage.
bool CSetupListPage::OnCommand(int id, int code, plat::Hwnd control) {
  if (code == plat::BN_CLICKED) {
    switch (id) {
      case kSetupAdd:
        Add();
        return true;
      case kSetupUp:
        MoveUp();
        return true;
      case kSetupDown:
        MoveDown();
        return true;
      case kSetupDelete:
        Delete();
        return true;
      default:
        break;
    }
  }
  return CSetupPage::OnCommand(id, code, control);
}
