#include "today/CTodayLink.h"

#include <algorithm>

#include "platform/fs/DeviceFs.h"

namespace {

constexpr char16_t kSystemFolder[] = u"\\windows";

void CopyText(char16_t (&to)[260], std::u16string_view from) {
  std::size_t n = std::min<std::size_t>(from.size(), 259);
  from.copy(to, n);
  to[n] = 0;
}

bool SamePath(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = x - u'A' + u'a';
    if (y >= u'A' && y <= u'Z') y = y - u'A' + u'a';
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::u16string CTodayLink::LibraryTarget() {
  return std::u16string(kSystemFolder) + u"\\" + kLibraryName;
}

CTodayLink::CTodayLink(const char16_t* programDir, CDataCenter& model) : model_(model) {
  std::u16string source = programDir ? programDir : u"";
  if (source.empty() || source.back() != u'\\') source += u'\\';
  source += kLibraryName;
  std::u16string target = LibraryTarget();
  // The copy goes through a temporary beside the target, so a missing or
  // unreadable source leaves the library already there in place rather
  // than deleting it first.
  if (!SamePath(source, target) && plat::FileExists(source)) {
    plat::CreateDirectory(kSystemFolder);
    plat::CopyFile(source, target, false);
  }

  TodayItemDescription item;
  CopyText(item.name, kItemName);
  CopyText(item.dllPath, target);
  item.type = 4;
  item.options = 0;
  item.enabled = 1;
  item.selectability = 1;
  manager_ = std::make_unique<CTodayManager>(item);
}

CTodayLink::~CTodayLink() = default;

void CTodayLink::Show() {
  // Registering rewrites every value, so a stale entry is mended, and
  // enables the item, which asks the Today screen to rebuild.
  if (manager_ && manager_->Status() != kTodayItemEnabled) manager_->Register();
}

void CTodayLink::Hide() {
  if (!manager_ || manager_->Status() == kTodayItemAbsent) return;
  manager_->Disable();
  manager_->Remove();
}

bool CTodayLink::Publish(plat::Hwnd target) {
  if (shutDown_) return false;
  target_ = target;
  return publisher_.Publish(model_, target);
}

void CTodayLink::Shutdown() {
  if (shutDown_) return;
  Hide();
  manager_.reset();
  publisher_.Close();
  shutDown_ = true;
}
