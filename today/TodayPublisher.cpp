/*
 * Produces the Today block from the model. Publish checks whether any connection's session is
 * open, reads the Today templates through the settings record, assembles and expands them, and
 * hands the text to PublishText. PublishText takes the named mutex without waiting, creates the
 * mapping once and keeps it, lays the block out in a local buffer, writes only the used units,
 * releases the mutex and then posts WM_TODAY_SYNC.
 */
#include "today/TodayPublisher.h"

#include <bit>

#include "config/DisplayTemplate.h"
#include "monitor/CDataCenter.h"
#include "platform/win/Message.h"
#include "today/TodayBlock.h"

static_assert(std::endian::native == std::endian::little, "the block holds UTF-16 little-endian units");

bool CTodayPublisher::AnyConnectionUp(CDataCenter& model) {
  model.Lock();
  bool up = false;
  int count = model.GetConnectionCount();
  for (int i = 0; i < count && !up; ++i) {
    char16_t name[260] = {};
    if (model.GetConnectionName(i, name, 260) > 0 && model.IsSessionActive(name)) up = true;
  }
  model.Unlock();
  return up;
}

std::u16string CTodayPublisher::AssembleText(const TodayList& items, bool connected) {
  std::u16string text;
  for (const TodayItem& item : items) {
    text += connected ? item.connected : item.disconnect;
    text += u'\n';
  }
  if (text.size() > 1) text.pop_back();
  return text;
}

std::size_t CTodayPublisher::LayOut(char16_t* block, std::size_t units, bool connected,
                                    std::u16string_view text) {
  if (units < 2) return 0;
  block[kTodayStateUnit] = connected ? kTodayStateConnected : kTodayStateDisconnected;
  std::size_t at = kTodayFirstLineUnit;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find(u'\n', pos);
    if (end == std::u16string_view::npos) end = text.size();
    std::u16string_view line = text.substr(pos, end - pos);
    // An empty line ends the list, because the reader takes an empty string as the end marker, so
    // every later line is dropped. Example: "A\n\nB" lays out only "A".
    if (line.empty()) break;
    if (line.size() > kTodayMaxLineUnits) {
      line = line.substr(0, kTodayMaxLineUnits);
      // Never leave half of a surrogate pair at the cut.
      if (line.back() >= 0xD800 && line.back() <= 0xDBFF) line.remove_suffix(1);
    }
    // The line, its terminator and the end marker must fit.
    if (at + line.size() + 2 > units) break;
    // Only lines that passed the fit check reach this point. With 2048 units, a 47-unit line at
    // 2000 would need 2000+47+2 = 2049 units, so it and every later line are left out.
    line.copy(block + at, line.size());
    at += line.size();
    block[at++] = 0;
    // Moves past the line feed. The part of a cut line beyond 259 units is dropped, not carried
    // into the next line.
    pos = end + 1;
  }
  block[at++] = 0;
  return at;
}

bool CTodayPublisher::PublishText(bool connected, std::u16string_view text, plat::Hwnd target) {
  if (guard_.IsOwned()) return false;
  // There is no waiting: when the item holds the mutex, the publish fails and nothing is posted.
  if (guard_.CreateOwned(kTodayMutexName) != plat::NamedMutex::Result::Owned) return false;
  bool written = false;
  if (mapping_.IsOpen() || mapping_.Create(kTodayMappingName, kTodayBlockBytes)) {
    // Laid out here and copied in: only what the publish writes reaches the
    // block, and no view can fault on a block somebody cut short.
    char16_t block[kTodayBlockUnits];
    const std::size_t units = LayOut(block, kTodayBlockUnits, connected, text);
    // Writes only the laid-out units; the units beyond them keep what an older publish left there.
    written = mapping_.Write(block, units * sizeof(char16_t));
  }
  guard_.Close();
  // Posted after the mutex is released, so the mutex is free by the time the item handles the
  // message.
  if (written && target) plat::PostMessage(target, WM_TODAY_SYNC, 0, 0);
  return written;
}

bool CTodayPublisher::Publish(CDataCenter& model, plat::Hwnd target) {
  bool connected = AnyConnectionUp(model);
  TodayList items;
  SettingsRecord settings;
  settings.todayItems = &items;
  model.GetSettings(settings);
  std::u16string text = Expand(AssembleText(items, connected), model);
  return PublishText(connected, text, target);
}
