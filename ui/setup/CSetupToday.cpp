/*
 * Backs the settings page that edits the record's Today list and its visibility flag. LoadControls
 * sets the checkbox from the record, fills the list, then enables or disables the controls to
 * match. Add, move, delete and edit change the record's TodayList in place and then redraw it
 * through Show, which keeps the current selection. The visibility flag is written back only in
 * OnApply, and only after the page has loaded.
 */
#include "ui/setup/CSetupToday.h"

#include "platform/base/Format.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "ui/setup/CSelShowDlg.h"
#include "ui/setup/CSetupRules.h"
#include "ui/setup/CTodayConfigDlg.h"
#include "ui/layout/DialogTables.h"

namespace {
constexpr int kLabel = 8212;
constexpr int kVisible = 8226;
constexpr int kEdit = 8292;
}  // namespace

CSetupToday::CSetupToday(SettingsRecord* record, CDataCenter* model)
    : CSetupListPage(kLayoutSetupToday, u"今日插件", record, model) {}

// Gives null when there is no record, so every list operation below checks for it before touching
// items.
TodayList* CSetupToday::Items() const { return Record() ? Record()->todayItems : nullptr; }

void CSetupToday::CreateControls() {
  plat::Hwnd me = GetHwnd();
  label_.CreateControl(me, kLabel, SetupRect(228, 18), plat::WS_VISIBLE, u"今日界面显示的内容：");
  visible_.CreateControl(me, kVisible, SetupRect(160, 20), plat::WS_VISIBLE | plat::WS_TABSTOP, u"显示今日");
  CreateListControls();
  // "编辑" goes below "删除".
  edit_.CreateControl(me, kEdit, SetupRect(56, 24), plat::WS_VISIBLE | plat::WS_TABSTOP, u"编辑");
}

void CSetupToday::LoadControls() {
  visible_.SetCheck(Record()->todayVisible ? plat::BST_CHECKED : plat::BST_UNCHECKED);
  Fill();
  // Runs after the checkbox is set, so the enabled state follows the loaded flag.
  ApplyEnableRule();
}

void CSetupToday::ApplyEnableRule() {
  bool on = visible_.GetCheck() == plat::BST_CHECKED;
  // The checkbox itself is left out, so it stays usable and can turn everything back on.
  for (plat::Hwnd h : {label_.GetHwnd(), add_.GetHwnd(), up_.GetHwnd(), down_.GetHwnd(), delete_.GetHwnd(),
                       edit_.GetHwnd(), List().GetHwnd()})
    plat::EnableWindow(h, on);
}

void CSetupToday::Show(const std::vector<bool>& selected) {
  std::vector<std::u16string> texts;
  if (TodayList* items = Items())
    for (const TodayItem& i : *items) texts.push_back(plat::Format(u"%s", i.name));
  ShowRows(texts, selected);
}

// An empty selection vector redraws the rows with nothing selected.
void CSetupToday::Fill() { Show({}); }

void CSetupToday::Add() {
  TodayList* items = Items();
  if (!items || !Model()) return;
  CSelShowDlg chooser(*Model());
  MainShowList& candidates = chooser.Candidates();
  // Puts an active-connection entry at the front of the chooser's candidates, ahead of those it
  // builds from the model.
  candidates.insert(candidates.begin(), {kShowActive, u"活动连接", u"活动连接"});
  if (chooser.DoModal(DialogOwner()) != plat::IDOK) return;
  // Each entry the chooser holds after OK goes through TodayItemFor and is appended to the end of
  // the list.
  for (const MainShowItem& c : chooser.Candidates()) items->push_back(TodayItemFor(c));
  Fill();
}

void CSetupToday::MoveUp() {
  std::vector<bool> sel = Selection();
  // Redraws with the same selection vector only when the move reports a change.
  if (TodayList* items = Items(); items && MoveSelectedUp(*items, sel)) Show(sel);
}

void CSetupToday::MoveDown() {
  std::vector<bool> sel = Selection();
  if (TodayList* items = Items(); items && MoveSelectedDown(*items, sel)) Show(sel);
}

void CSetupToday::Delete() {
  TodayList* items = Items();
  // With an empty list there is nothing to delete, so the confirmation box is never shown.
  if (!items || List().GetCount() == 0) return;
  if (plat::MessageBox(GetHwnd(), u"是否删除选中的今日显示项？", u"Bytrove", plat::MB_YESNO | plat::MB_ICONQUESTION) !=
      plat::IDYES)
    return;
  std::vector<bool> sel = Selection();
  if (DeleteSelected(*items, sel) > 0) Show(sel);
}

void CSetupToday::EditItem() {
  TodayList* items = Items();
  std::vector<bool> sel = Selection();
  // A selection whose length differs from the item count is ignored, so indexing items by sel
  // stays in range.
  if (!items || sel.size() != items->size()) return;
  for (std::size_t i = 0; i < sel.size(); ++i) {
    if (!sel[i]) continue;
    CTodayConfigDlg editor((*items)[i]);
    if (editor.DoModal(DialogOwner()) == plat::IDOK) {
      (*items)[i] = editor.Item();
      Show(sel);
    }
    // Returns after the first selected row whatever the dialog result, so only that item is
    // edited; Cancel leaves it unchanged.
    return;
  }
}

bool CSetupToday::OnCommand(int id, int code, plat::Hwnd control) {
  // A tick only re-applies the enable rule; the flag reaches the record in OnApply.
  if (code == plat::BN_CLICKED && id == kVisible) {
    ApplyEnableRule();
    return true;
  }
  if (code == plat::BN_CLICKED && id == kEdit) {
    EditItem();
    return true;
  }
  return CSetupListPage::OnCommand(id, code, control);
}

void CSetupToday::OnApply() {
  // Without the Loaded check, an unloaded checkbox would overwrite the stored flag. The flag is
  // stored as 1 or 0.
  if (Loaded()) Record()->todayVisible = visible_.GetCheck() == plat::BST_CHECKED ? 1 : 0;
}
