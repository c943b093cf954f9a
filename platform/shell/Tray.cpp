#include "platform/shell/Tray.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

#include "platform/base/Text.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "platform/win/X11Display.h"

namespace plat {

namespace tray {
std::string IconProperty(std::uint32_t id) { return "_BYTROVE_TRAY_ICON_" + std::to_string(id); }
std::string TipProperty(std::uint32_t id) { return "_BYTROVE_TRAY_TIP_" + std::to_string(id); }
}  // namespace tray

bool ShellNotifyIcon(std::uint32_t action, const NotifyIconData& data) {
  if (action > NIM_DELETE || data.id > 0xFFFFFF || GetWindowThreadId(data.hwnd) == 0) return false;
  Hwnd bar = FindWindow(u"HHTaskBar", u"");
  if (!bar) return false;
  if (action != NIM_DELETE) {
    Display* dpy = x11::Dpy();
    x11::XLock lock;
    // The shell reads what it is given when the request arrives; missing
    // fields keep what it had (a modify of the tip alone keeps the icon).
    std::vector<long> values;
    values.push_back((data.flags & NIF_MESSAGE) ? static_cast<long>(data.callbackMessage) : -1);
    if ((data.flags & NIF_ICON) && data.icon) {
      Image* icon = const_cast<Image*>(data.icon);
      int w = icon->Width(), h = icon->Height();
      values.push_back(w);
      values.push_back(h);
      const std::uint32_t* px = icon->Pixels();
      int stride = w;  // ARGB32 rows of an image are packed for these sizes
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) values.push_back(static_cast<long>(px[y * stride + x]));
    }
    XChangeProperty(dpy, data.hwnd, XInternAtom(dpy, tray::IconProperty(data.id).c_str(), False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
    if (data.flags & NIF_TIP) {
      std::string tip = WideToUtf8(data.tip);
      XChangeProperty(dpy, data.hwnd, XInternAtom(dpy, tray::TipProperty(data.id).c_str(), False),
                      XInternAtom(dpy, "UTF8_STRING", False), 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(tip.data()), static_cast<int>(tip.size()));
    }
  }
  std::uint32_t request = RegisterWindowMessage(tray::kRequestMessage);
  return PostMessage(bar, request, action | (data.id << 8), static_cast<LParam>(data.hwnd));
}

}  // namespace plat
