// Where the maker's servers are: deployment settings in the registry, so
// that a deployment (or a test) can point the program at its own servers.
//
//   HKEY_LOCAL_MACHINE\Software\Bytrove
//     "UpdateServer"   REG_SZ  update check, new version, bookmark list
//     "FeedbackServer" REG_SZ  the feedback form
//
// A value is a base URL ("https://update.example", "http://127.0.0.1:8080",
// optionally with a path prefix) or a host name with an optional port
// ("update.example:8443"), which is reached over HTTPS. An absent, empty or
// non-text value gives the default.
#pragma once

#include <string>
#include <string_view>

inline constexpr char16_t kServerSettingsKey[] = u"Software\\Bytrove";
inline constexpr char16_t kUpdateServerValue[] = u"UpdateServer";
inline constexpr char16_t kFeedbackServerValue[] = u"FeedbackServer";
inline constexpr char16_t kDefaultUpdateServer[] = u"https://update.bytrove.example";
inline constexpr char16_t kDefaultFeedbackServer[] = u"https://feedback.bytrove.example";

std::u16string GetUpdateServer();
std::u16string GetFeedbackServer();

// The server's base URL ("https://" before a bare host, a trailing "/"
// dropped) + path, for a path that starts with "/".
std::u16string ServerUrl(std::u16string_view server, std::u16string_view path);
