/*
 * Reads each server address from a registry value under HKEY_LOCAL_MACHINE, trimmed of white
 * space, and falls back to the built-in default when the key or value cannot be read or is blank;
 * ServerUrl then joins a server with a request path.
 */
#include "online/ServerSettings.h"

#include "platform/base/Text.h"
#include "platform/registry/Registry.h"

namespace {

std::u16string ReadServer(std::u16string_view value, std::u16string_view fallback) {
  plat::RegKey key;
  std::u16string text;
  if (key.Open(plat::HKEY_LOCAL_MACHINE, kServerSettingsKey) == plat::ERROR_SUCCESS &&
      plat::RegQueryString(key.Get(), value, &text) == plat::ERROR_SUCCESS) {
    text = plat::Trim(text);
    if (!text.empty()) return text;
  }
  return std::u16string(fallback);
}

}  // namespace

std::u16string GetUpdateServer() { return ReadServer(kUpdateServerValue, kDefaultUpdateServer); }

std::u16string GetFeedbackServer() { return ReadServer(kFeedbackServerValue, kDefaultFeedbackServer); }

std::u16string ServerUrl(std::u16string_view server, std::u16string_view path) {
  std::u16string base(server);
  if (base.find(u"://") == std::u16string::npos) base = u"https://" + base;
  while (!base.empty() && base.back() == u'/') base.pop_back();
  return base + std::u16string(path);
}
