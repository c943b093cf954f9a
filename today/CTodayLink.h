// Bytrove's side of the Today item: places the plug-in library where the
// Today screen loads it, registers or removes the item, switches it on and
// off, and answers the plug-in's WM_TODAY_SYNC with a publish of the Today
// text. The main window owns one for its whole life; everything runs on the
// main window's thread.
#pragma once

#include <memory>
#include <string>

#include "platform/win/Types.h"
#include "today/CTodayManager.h"
#include "today/TodayPublisher.h"

class CDataCenter;

class CTodayLink {
 public:
  // The library's file name, both where it is installed and where it goes.
  static constexpr char16_t kLibraryName[] = u"Peekstrip.dll";
  // The item key's name below the Today items key.
  static constexpr char16_t kItemName[] = u"Bytrove";

  // Copies "<programDir>\Peekstrip.dll" over "\windows\Peekstrip.dll"
  // (unless they are the same file) and creates the registry manager.
  // programDir may end with a backslash or not.
  CTodayLink(const char16_t* programDir, CDataCenter& model);
  // Closes the handles; the registry is left as it is (Shutdown clears it).
  ~CTodayLink();
  CTodayLink(const CTodayLink&) = delete;
  CTodayLink& operator=(const CTodayLink&) = delete;

  // Registers and enables the item unless it is already enabled.
  void Show();
  // Disables the item and deletes its key, if it exists.
  void Hide();
  // Writes the Today text into the shared block and posts WM_TODAY_SYNC to
  // `target` (the lParam of the plug-in's WM_TODAY_SYNC). False when the
  // block was busy or unavailable: nothing was written or posted.
  bool Publish(plat::Hwnd target);
  // At exit: Hide(), then drop the manager and the block. Later calls,
  // Publish included, do nothing.
  void Shutdown();

  // Null after Shutdown.
  CTodayManager* Manager() { return manager_.get(); }
  // The plug-in window named by the last publish.
  plat::Hwnd Target() const { return target_; }
  // "\windows\Peekstrip.dll".
  static std::u16string LibraryTarget();

 private:
  CDataCenter& model_;
  std::unique_ptr<CTodayManager> manager_;
  CTodayPublisher publisher_;  // holds the block open from the first publish
  plat::Hwnd target_ = 0;
  bool shutDown_ = false;
};
