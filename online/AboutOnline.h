// What the update and feedback pages say to the maker's servers and what
// they make of the answers, apart from the pages' windows.
#pragma once

#include <string>
#include <string_view>

// The program's version, sent unchanged (space included).
inline constexpr char16_t kProgramVersion[] = u"3.03 BETA1";

// The stored reply of the last update check, beside the program.
inline constexpr char16_t kNotesFileName[] = u"WhatNew.xml";
// The file name a download address without one gets.
inline constexpr char16_t kNewVersionFallbackName[] = u"NewBytrove.tmp";

// Texts of the update page.
inline constexpr char16_t kVersionLabel[] = u"新版本版本号为：";
inline constexpr char16_t kUnknownVersion[] = u"未知";
inline constexpr char16_t kNotesHint[] = u"点击“检查更新”下载新版本说明";
inline constexpr char16_t kCheckButton[] = u"检查更新";
inline constexpr char16_t kDownloadButton[] = u"下载新版";
inline constexpr char16_t kDownloading[] = u"正在下载...";
inline constexpr char16_t kCannotConnect[] = u"无法连接服务器\r\n原因：\r\n\t1.未联网\r\n\t2.服务器繁忙";
inline constexpr char16_t kDownloadSucceeded[] = u"下载成功！\n文件已保存到：%s";
inline constexpr char16_t kDownloadFailed[] = u"下载失败！";

// Texts of the feedback page.
inline constexpr char16_t kFeedbackHeading[] = u"在线反馈您的建议";
inline constexpr char16_t kDefaultUserName[] = u"Bytrove用户";
inline constexpr char16_t kSubmitButton[] = u"提交";
inline constexpr char16_t kSubmitting[] = u"提交中...";
inline constexpr char16_t kFeedbackThanks[] = u"您的建议已经提交至网站，谢谢您给予我们的回馈！";
inline constexpr char16_t kFeedbackFailed[] = u"无法连接到服务器!";

// The update reply: root "Bytrove" with "Version", "Content" and
// "DownloadUrl" children, each empty when absent.
struct UpdateNotes {
  std::u16string version;
  std::u16string content;
  std::u16string downloadUrl;  // trimmed
};

// Reads a reply file. False when it does not load as a whole XML document
// or has no root "Bytrove"; `notes` is then untouched.
bool ReadUpdateNotes(std::u16string_view path, UpdateNotes& notes);

// The notes file of a program module: its directory + "\WhatNew.xml".
std::u16string NotesPathForModule(std::u16string_view modulePath);

// "http://" + update server + the check request with the program's version.
std::u16string UpdateCheckUrl();
// "http://" + feedback server + the feedback script.
std::u16string FeedbackUrl();

// Where a new version downloaded from `address` goes in `folder` (trimmed,
// a "\" added unless it ends in "\" or "/"): the address's last path
// segment, without query or fragment. A segment that is empty, "." or "..",
// or that holds a "\" or ":", gives "NewBytrove.tmp", so the file always
// lands inside the chosen folder. Empty when the folder is empty.
std::u16string NewVersionDestination(std::u16string_view folder, std::u16string_view address);

// Whether a new-version download really left a file at `destination`: the
// transfer ran to its end and a non-empty file is there.
bool NewVersionArrived(bool transferSucceeded, std::u16string_view destination);

// The feedback form "version=...&name=...&email=...&body=...": name,
// address and suggestion URL-encoded, then trimmed. False (nothing to send)
// when the suggestion is empty after that.
bool BuildFeedbackForm(std::u16string_view name, std::u16string_view email, std::u16string_view suggestion,
                       std::u16string& form);
