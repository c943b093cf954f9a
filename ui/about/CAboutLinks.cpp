/*
 * Helpers shared by the About pages: one styles a static label as a link, and one hands the
 * label's text, behind a prefix, to the shell.
 */
#include "ui/about/CAboutLinks.h"

#include "platform/shell/ShellExecute.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

namespace {
constexpr std::size_t kBufferLength = 100;
}

std::u16string CAboutLinks::Target(std::u16string_view prefix, std::u16string_view text) {
  std::u16string target(prefix.substr(0, kBufferLength - 1));
  target.append(text.substr(0, kBufferLength - 1 - target.size()));
  return target;
}

void CAboutLinks::Open(std::u16string_view prefix, std::u16string_view text) {
  plat::ShellExecuteEx(Target(prefix, text), u"");
}

void CAboutLinks::Style(plat::StaticText* label) {
  if (!label) return;
  label->SetTextColor(kLinkColour);
  // A link is reached by keys as well as by the stylus.
  plat::SetWindowLong(label->GetHwnd(), plat::GWL_STYLE,
                      static_cast<std::intptr_t>(label->GetStyle() | plat::WS_TABSTOP | plat::SS_NOTIFY));
}
