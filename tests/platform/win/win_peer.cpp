// The other process of the cross-process tests. Usage: win_test_peer HWND
// Creates "peer window", announces it to HWND (WM_USER+1, wParam = own
// handle), echoes WM_USER+2 back as WM_USER+3 with wParam + 1, creates a
// child (id 77) inside HWND when asked with WM_USER+5 and reports it as
// WM_USER+4, posts the message numbered by wParam back with lParam
// 0xDEADBEE0 (an address in no process) when asked with WM_USER+6, and ends
// on WM_CLOSE.
// Usage: win_test_peer --clipboard-get prints the clipboard's text;
// win_test_peer --clipboard-set TEXT owns the clipboard for two seconds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/Text.h"
#include "platform/win/Clipboard.h"

#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

using namespace plat;

namespace {
Hwnd g_test = 0;

LResult Proc(Hwnd hwnd, std::uint32_t msg, WParam w, LParam l) {
  if (msg == WM_USER + 2) {
    PostMessage(g_test, WM_USER + 3, w + 1, 0);
    return 0;
  }
  if (msg == WM_USER + 5) {
    Hwnd child = CreateWindowEx(0, u"PeerClass", u"peer child", WS_CHILD | WS_VISIBLE, 5, 6, 30, 20, g_test, 77,
                                nullptr, nullptr);
    PostMessage(g_test, WM_USER + 4, child, 0);
    return 0;
  }
  if (msg == WM_USER + 6) {
    PostMessage(g_test, static_cast<std::uint32_t>(w), 1, static_cast<LParam>(0xDEADBEE0u));
    return 0;
  }
  if (msg == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProc(hwnd, msg, w, l);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  if (!std::strcmp(argv[1], "--clipboard-get")) {
    std::u16string text;
    if (!GetClipboardText(text)) return 1;
    std::printf("%s", WideToUtf8(text).c_str());
    return 0;
  }
  if (!std::strcmp(argv[1], "--clipboard-set") && argc == 3) {
    if (!SetClipboardText(Utf8ToWide(argv[2]))) return 1;
    std::printf("set\n");
    std::fflush(stdout);
    SetTimer(0, 1, 2000);
    Msg m;
    while (GetMessage(m) && m.message != WM_TIMER) {
    }
    return 0;
  }
  g_test = static_cast<Hwnd>(std::strtoul(argv[1], nullptr, 0));
  RegisterClass(WndClass{u"PeerClass", Proc, nullptr});
  Hwnd self = CreateWindowEx(0, u"PeerClass", u"peer window", WS_VISIBLE, 300, 300, 40, 40, 0, 0, nullptr, nullptr);
  if (!self || !PostMessage(g_test, WM_USER + 1, self, 0)) return 1;
  return RunMessageLoop();
}
