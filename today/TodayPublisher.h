// Bytrove's side of the Today block: builds the Today text from the model,
// writes it into the block under the try-lock and tells the item window.
// The Today item manager owns one publisher and calls Publish from the main
// window's WM_TODAY_SYNC handler; the block's handle stays open between
// publishes, so the text lives until Close.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "config/SettingsRecord.h"
#include "platform/ipc/FileMapping.h"
#include "platform/ipc/NamedMutex.h"
#include "platform/win/Types.h"

class CDataCenter;

class CTodayPublisher {
 public:
  CTodayPublisher() = default;
  ~CTodayPublisher() { Close(); }
  CTodayPublisher(const CTodayPublisher&) = delete;
  CTodayPublisher& operator=(const CTodayPublisher&) = delete;

  // Writes the model's Today text and posts WM_TODAY_SYNC (0, 0) to target
  // (when not 0). False when the block was not written: the item holds the
  // try-lock, or the block cannot be had; then nothing is posted.
  bool Publish(CDataCenter& model, plat::Hwnd target);
  // The write and the post alone, with the state and the expanded text.
  bool PublishText(bool connected, std::u16string_view text, plat::Hwnd target);
  // Closes the block's handle (at shutdown).
  void Close() { mapping_.Close(); }

  // Whether a connection of the statistics table has its session open.
  static bool AnyConnectionUp(CDataCenter& model);
  // The items' Connected or Disconnect templates, one after the other, each
  // followed by a line feed, less the final line feed.
  static std::u16string AssembleText(const TodayList& items, bool connected);
  // Lays the state and the text's lines into a block of `units` units:
  // lines split at line feeds up to the first empty one, a line cut at 259
  // units, lines that would not fit with the end marker left out. Returns
  // the units written, end marker included.
  static std::size_t LayOut(char16_t* block, std::size_t units, bool connected, std::u16string_view text);

 private:
  plat::FileMapping mapping_;
  plat::NamedMutex guard_;
};
