/*
 * Runs the general settings page: the history directory edit with its optional browse button, and
 * six check boxes. The boxes are table-driven: kChecks pairs each box's id and caption with a
 * member pointer into SettingsRecord, and checks_ holds the boxes at the same indices.
 * LoadControls and OnApply walk that table in both directions.
 */
#include "ui/setup/CSetupSystemEx.h"

#include <algorithm>
#include <iterator>

#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "ui/setup/CSetupRules.h"
#include "ui/layout/DialogTables.h"

namespace {

constexpr int kDirLabel = 8307;
constexpr int kBrowse = 8306;
constexpr int kDir = 8308;
constexpr int kTray = 8309;
constexpr int kAutoStart = 8310;
constexpr int kBookmarks = 4864;
constexpr int kBookmarkUpdate = 8311;
constexpr int kFlowRound = 8312;
constexpr int kTimeRound = 8313;

// `field` is a pointer to the record member that the box loads from and stores to, as 0 or 1.
struct CheckDef {
  int id;
  const char16_t* text;
  std::int32_t SettingsRecord::*field;
};
// The index of each entry is the index of its box in checks_, whose size must equal the number of
// entries.
const CheckDef kChecks[] = {
    {kTray, u"显示托盘图标", &SettingsRecord::notifyIconVisible},
    {kAutoStart, u"开机自动运行", &SettingsRecord::startWithSystem},
    {kBookmarks, u"显示书签", &SettingsRecord::favouriteVisible},
    {kBookmarkUpdate, u"自动更新书签", &SettingsRecord::favouriteAutoDownload},
    {kFlowRound, u"不足1K按1K计算", &SettingsRecord::flowIntelVisible},
    {kTimeRound, u"不足1分钟按1分钟计算", &SettingsRecord::onlineIntelVisible},
};

}  // namespace

CSetupSystemEx::CSetupSystemEx(SettingsRecord* record, FolderChooser chooser)
    : CSetupPage(kLayoutSetupSystemEx, u"系统设置", record), chooser_(std::move(chooser)) {}

// Returns null for an id not in the table; ApplyBookmarkRule relies on both bookmark ids being
// present.
plat::CheckBox* CSetupSystemEx::Check(int id) {
  for (std::size_t i = 0; i < std::size(kChecks); ++i)
    if (kChecks[i].id == id) return &checks_[i];
  return nullptr;
}

void CSetupSystemEx::CreateControls() {
  plat::Hwnd me = GetHwnd();
  const std::uint32_t tab = plat::WS_VISIBLE | plat::WS_TABSTOP;
  dirLabel_.CreateControl(me, kDirLabel, SetupRect(228, 18), plat::WS_VISIBLE, u"历史记录保存位置：");
  browse_.CreateControl(me, kBrowse, SetupRect(60, 22), tab, u"浏览...");
  dir_.CreateControl(me, kDir, SetupRect(160, 22), tab);
  // The edit is limited so that a backslash added on store plus the terminator still fit the
  // record's field.
  dir_.SetLimitText(kWorkDirEditLimit);
  if (!chooser_) plat::EnableWindow(browse_.GetHwnd(), false);
  for (std::size_t i = 0; i < std::size(kChecks); ++i)
    checks_[i].CreateControl(me, kChecks[i].id, SetupRect(228, 20), tab, kChecks[i].text);
}

void CSetupSystemEx::LoadControls() {
  SettingsRecord& r = *Record();
  // Reads up to the first terminator, or the whole field if it has none.
  dir_.SetText(std::u16string(r.workDir, std::find(r.workDir, r.workDir + kWorkDirCapacity, u'\0')));
  for (std::size_t i = 0; i < std::size(kChecks); ++i)
    checks_[i].SetCheck(r.*kChecks[i].field ? plat::BST_CHECKED : plat::BST_UNCHECKED);
  // Runs after the boxes are loaded, so a stored "auto update" without "show bookmarks" is shown
  // cleared.
  ApplyBookmarkRule();
}

// The cleared check is what OnApply stores, so turning bookmarks off also turns off auto update in
// the record.
void CSetupSystemEx::ApplyBookmarkRule() {
  bool shown = Check(kBookmarks)->GetCheck() == plat::BST_CHECKED;
  if (!shown) Check(kBookmarkUpdate)->SetCheck(plat::BST_UNCHECKED);
  plat::EnableWindow(Check(kBookmarkUpdate)->GetHwnd(), shown);
}

// A cancelled chooser leaves the edit's text unchanged.
void CSetupSystemEx::Browse() {
  std::u16string folder;
  if (!chooser_ || !chooser_(DialogOwner(), folder)) return;
  dir_.SetText(folder);
}

bool CSetupSystemEx::OnCommand(int id, int code, plat::Hwnd control) {
  if (code == plat::BN_CLICKED && id == kBookmarks) {
    ApplyBookmarkRule();
    return true;
  }
  if (code == plat::BN_CLICKED && id == kBrowse) {
    Browse();
    return true;
  }
  return CSetupPage::OnCommand(id, code, control);
}

// An empty or too long directory leaves the stored one as it was, while the check boxes are still
// stored.
void CSetupSystemEx::OnApply() {
  if (!Loaded()) return;
  SettingsRecord& r = *Record();
  std::u16string dir;
  if (WorkDirFromEdit(dir_.GetText(), dir)) {
    std::copy(dir.begin(), dir.end(), r.workDir);
    // WorkDirFromEdit keeps dir.size() at most capacity - 1, so the terminator stays inside the
    // field.
    r.workDir[dir.size()] = u'\0';
  }
  for (std::size_t i = 0; i < std::size(kChecks); ++i)
    r.*kChecks[i].field = checks_[i].GetCheck() == plat::BST_CHECKED ? 1 : 0;
}
