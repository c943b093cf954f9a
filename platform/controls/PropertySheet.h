// Property sheet: pages shown one at a time under a tab strip at the bottom
// (SetWizard hides the strip: the program moves between pages itself). A
// page's window is made when it is first activated. Switching pages sends
// PSN_KILLACTIVE to the old page (which may refuse) and PSN_SETACTIVE to
// the new one; the sheet's own menu bar of each page is shown with it.
// IDOK: PSN_KILLACTIVE to the current page, then PSN_APPLY to every page
// shown so far, then the sheet ends with IDOK. IDCANCEL: PSN_QUERYCANCEL to
// the current page, PSN_RESET to the pages shown, end with IDCANCEL. Modal
// with DoModal; modeless with CreateSheet, where ending hides the sheet.
// The sheet does not own its pages; a page destroyed first leaves the sheet.
#pragma once

#include <memory>
#include <vector>

#include "platform/controls/Dialog.h"

namespace plat {

class PropertyPage;
class TabControl;

class PropertySheet : public Dialog {
 public:
  PropertySheet();
  ~PropertySheet() override;

  // Pages: before or while the sheet runs. AddPage takes the page's title
  // as the tab text; false when the page is already in a sheet.
  bool AddPage(PropertyPage* page, std::u16string_view tabText = {});
  bool InsertPage(int index, PropertyPage* page, std::u16string_view tabText = {});
  // Removes the page (destroying its window); when it was current, the
  // next one (or the one before) becomes current.
  bool RemovePage(PropertyPage* page);
  bool RemovePage(int index);
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  PropertyPage* GetPage(int index) const;
  int GetPageIndex(const PropertyPage* page) const;  // -1 when absent

  PropertyPage* GetActivePage() const;
  int GetActiveIndex() const { return active_; }
  // Activates a page (with the notifications); false when refused.
  bool SetActivePage(int index);
  bool SetActivePage(PropertyPage* page);
  bool SetPageTitle(int index, std::u16string_view text);  // the tab text
  // The first page to show; before DoModal / CreateSheet.
  void SetStartPage(int index) { start_ = index; }

  void SetWizard(bool wizard);
  TabControl* GetTabControl() const { return tabs_.get(); }

  // Modeless: a top-level sheet owned by owner, shown.
  bool CreateSheet(Hwnd owner);
  // Ends as OK or cancel would (with the page notifications); false when a
  // page refused.
  bool PressOK();
  bool PressCancel();

  LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override { PressOK(); }
  void OnCancel() override { PressCancel(); }
  LResult OnNotify(int id, NmHdr& hdr) override;
  void OnSize(int cx, int cy) override;

 private:
  friend class PropertyPage;
  void ForgetPage(PropertyPage* page);  // a page being destroyed
  void ShowMenuBarOf(int index, bool show);
  Rect PageArea() const;
  bool ShowPage(int index);
  void RebuildTabs();
  LResult SendPage(PropertyPage* page, std::uint32_t code);
  std::vector<PropertyPage*> pages_;
  std::vector<std::u16string> tabTexts_;
  std::unique_ptr<TabControl> tabs_;
  int active_ = -1;
  int start_ = 0;
  bool wizard_ = false;
};

}  // namespace plat
