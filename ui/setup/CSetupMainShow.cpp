/*
 * Runs the main-window items page. It edits the MainShowList the record points at, taking
 * connection and plan existence from the model, and uses the CSetupRules helpers for each button.
 * After each change the page redraws the list from the record, so the list box always mirrors the
 * record's list.
 */
#include "ui/setup/CSetupMainShow.h"

#include "monitor/CDataCenter.h"
#include "platform/win/Messages.h"
#include "tariff/PlanStore.h"
#include "ui/setup/CSelShowDlg.h"
#include "ui/setup/CSetupRules.h"
#include "ui/layout/DialogTables.h"

CSetupMainShow::CSetupMainShow(SettingsRecord* record, CDataCenter* model)
    : CSetupListPage(kLayoutSetupMainShow, u"主屏设置", record, model) {}

// With no record there is no list, and every action below then does nothing.
MainShowList* CSetupMainShow::Items() const { return Record() ? Record()->mainShow : nullptr; }

void CSetupMainShow::CreateControls() {
  title_.CreateControl(GetHwnd(), 8212, SetupRect(228, 22), plat::WS_VISIBLE, u"主屏显示内容");
  CreateListControls();
}

// Without a model every item counts as existing, so nothing is dropped. Connections are asked of
// the model directly. Any other kind is looked up among the plans without regard to case, with the
// model locked for the lookup. DropStaleItems only calls this for connections and plans.
bool CSetupMainShow::Exists(const MainShowItem& item) const {
  CDataCenter* model = Model();
  if (!model) return true;
  if (item.type == kShowConnection) return model->HasConnection(item.id.c_str()) != 0;
  model->Lock();
  PlanStore* plans = model->Plans();
  bool found = plans && plans->FindLastNoCase(item.id) >= 0;
  model->Unlock();
  return found;
}

void CSetupMainShow::Show(const std::vector<bool>& selected) {
  std::vector<std::u16string> texts;
  if (MainShowList* items = Items())
    for (const MainShowItem& i : *items) texts.push_back(ShowItemText(i));
  ShowRows(texts, selected);
}

// Stale items are removed from the record itself, not just hidden, and the selection is cleared.
void CSetupMainShow::Fill() {
  if (MainShowList* items = Items()) DropStaleItems(*items, [this](const MainShowItem& i) { return Exists(i); });
  Show({});
}

// changed_ is set whenever the chooser ends with OK, even if every chosen item was already held
// and nothing was appended.
void CSetupMainShow::Add() {
  MainShowList* items = Items();
  if (!items || !Model()) return;
  CSelShowDlg chooser(*Model());
  if (chooser.DoModal(DialogOwner()) != plat::IDOK) return;
  AppendNewItems(*items, chooser.Candidates());
  Fill();
  changed_ = true;
}

// The list is redrawn only when rows moved, and then with the moved selection so the same items
// stay selected.
void CSetupMainShow::MoveUp() {
  std::vector<bool> sel = Selection();
  if (MainShowList* items = Items(); items && MoveSelectedUp(*items, sel)) Show(sel);
}

void CSetupMainShow::MoveDown() {
  std::vector<bool> sel = Selection();
  if (MainShowList* items = Items(); items && MoveSelectedDown(*items, sel)) Show(sel);
}

// DeleteSelected clears `sel`, so the redrawn list has nothing selected.
void CSetupMainShow::Delete() {
  std::vector<bool> sel = Selection();
  if (MainShowList* items = Items(); items && DeleteSelected(*items, sel) > 0) Show(sel);
}
