// The base of the main sheet's pages: a property page that shows one
// main-window item (a connection or a tariff plan), with the menu bar of
// every page ("查看" and "菜单"), its anchor-table layout, and the commands
// that concern the whole program passed on to the sheet.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/SettingsRecord.h"
#include "platform/controls/PropertyPage.h"
#include "platform/win/Menu.h"
#include "ui/layout/AnchorLayout.h"

class CDataCenter;

// Items are the same page when their kinds agree and their names agree
// ignoring letter case.
bool SameMainItem(const MainShowItem& a, const MainShowItem& b);

// Item kinds.
constexpr std::int32_t kItemConnection = 1;
constexpr std::int32_t kItemPlan = 2;

class CMainWindowBase : public plat::PropertyPage {
 public:
  explicit CMainWindowBase(const AnchorEntry* layout);
  ~CMainWindowBase() override;

  void SetModel(CDataCenter* model) { model_ = model; }
  CDataCenter* Model() const { return model_; }
  const MainShowItem& Item() const { return item_; }

  // Takes an item; false when the page cannot show that kind. The base
  // stores it and accepts.
  virtual bool SetItem(const MainShowItem& item);
  // Re-reads what the page shows about its item, then refreshes.
  virtual void Reload();
  // Brings the figures up to date.
  virtual void Refresh() {}

  // The popups of the menu bar while the page's window exists.
  plat::HMenu ViewMenu() const { return viewMenu_; }
  plat::HMenu MainMenu() const { return mainMenu_; }
  // The "查看" popup as it opens: connections' pages, plans, bookmarks and
  // the report.
  void RebuildViewMenu(plat::HMenu popup);

  plat::LResult HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) override;

 protected:
  bool OnInitDialog() override;
  // The page's own controls beyond its template, made before the first
  // arrangement.
  virtual void CreateControls() {}
  bool OnSetActive() override;
  bool OnCommand(int id, int code, plat::Hwnd control) override;
  void OnSize(int cx, int cy) override;
  void OnDestroy() override;
  void OnPaint(plat::Painter& p, const plat::Rect& invalid) override;

  // Writes a control's text only when it differs from what it shows, so an
  // unchanged figure does not flicker. True when it was written.
  bool SetControlText(int id, std::u16string_view text);
  // A template filled from the model; empty without a model.
  std::u16string ExpandFigures(std::u16string_view text);
  // Message 0x0800 (service request) through the sheet to the frame.
  plat::LResult Request(int kind, plat::LParam argument);
  void Layout();

 private:
  void CreateMenuBar();
  const AnchorEntry* layout_;
  CDataCenter* model_ = nullptr;
  MainShowItem item_;
  plat::HMenu viewMenu_ = nullptr;  // owned by the menu bar
  plat::HMenu mainMenu_ = nullptr;
};
