// Where the maker's servers are: deployment settings in the registry, so
// that a deployment (or a test) can point the program at its own servers.
//
//   HKEY_LOCAL_MACHINE\Software\Bytrove
//     "UpdateServer"   REG_SZ  update check, new version, bookmark list
//     "FeedbackServer" REG_SZ  the feedback form
//
// A value is a host name, optionally with a port ("127.0.0.1:8080"). An
// absent, empty or non-text value gives the default.
#pragma once

#include <string>
#include <string_view>

inline constexpr char16_t kServerSettingsKey[] = u"Software\\Bytrove";
inline constexpr char16_t kUpdateServerValue[] = u"UpdateServer";
inline constexpr char16_t kFeedbackServerValue[] = u"FeedbackServer";
inline constexpr char16_t kDefaultUpdateServer[] = u"update.bytrove.example";
inline constexpr char16_t kDefaultFeedbackServer[] = u"feedback.bytrove.example";

std::u16string GetUpdateServer();
std::u16string GetFeedbackServer();

// "http://" + server + path, for a path that starts with "/".
std::u16string ServerUrl(std::u16string_view server, std::u16string_view path);
