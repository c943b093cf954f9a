// The main window: a modeless property sheet captioned "Bytrove" with one
// page per connection or tariff plan that the settings' page list names,
// or the welcome page when none can be shown. It passes every command that
// concerns the whole program on to the frame.
#pragma once

#include <memory>
#include <vector>

#include "app/CMainWindowBase.h"
#include "app/CMainWindowWelcome.h"
#include "platform/controls/PropertySheet.h"

class CDataCenter;

class CMainWindowSheet : public plat::PropertySheet {
 public:
  CMainWindowSheet();
  ~CMainWindowSheet() override;

  // Stores the model; a sheet without pages gets the two welcome pages.
  void Attach(CDataCenter* model);
  CDataCenter* Model() const { return model_; }
  // Makes the window, owned by the frame (which receives the commands),
  // with the pages of the settings. False when it cannot be made.
  bool Create(plat::Hwnd frame);
  plat::Hwnd Frame() const { return frame_; }

  // The pages anew from the settings' page list.
  void RebuildPages();
  // Activates the page of the item, making it when there is none. False
  // when the item's connection or plan cannot have a page.
  bool ShowItem(const MainShowItem& item);
  // The active page brings its figures up to date, when the sheet shows.
  void Refresh();

  CMainWindowBase* GetMainPage(int index) const;
  CMainWindowBase* GetActiveMainPage() const;
  // Whether the page is one the sheet made (not one of its welcome pages).
  bool IsHeapPage(const plat::PropertyPage* page) const;

  plat::LResult HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) override;

 protected:
  bool OnCommand(int id, int code, plat::Hwnd control) override;
  // OK and cancel hide the sheet; it and its pages stay.
  void OnOK() override;
  void OnCancel() override;

 private:
  // Whether the model knows the item's connection, or has the plan with a
  // name and at least one tracked connection.
  bool CanShow(const MainShowItem& item);
  // A new page for the item, or null when it cannot have one.
  std::unique_ptr<CMainWindowBase> MakePage(const MainShowItem& item);
  void AddHeapPage(std::unique_ptr<CMainWindowBase> page, int index);
  // Takes a heap page out of the sheet; it is deleted once the messages
  // being handled are done, since it may be the page whose command led here.
  void Retire(plat::PropertyPage* page);
  void ReleaseRetired();

  CDataCenter* model_ = nullptr;
  plat::Hwnd frame_ = 0;
  CMainWindowWelcome welcome_[2];  // the first stands in while there is no other page
  std::vector<std::unique_ptr<CMainWindowBase>> pages_;
  std::vector<std::unique_ptr<CMainWindowBase>> retired_;
};
