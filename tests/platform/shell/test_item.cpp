// A tiny Today item library for the shell tests: two ordinals, an icon of
// its own, and reports to the test's listener window ("today-test-listener"):
// WM_USER+11 created (wParam = window), WM_USER+12 refresh answered (wParam
// = height), WM_USER+13 destroyed.
#include "platform/shell/Today.h"
#include "platform/win/Message.h"
#include "platform/win/Module.h"
#include "platform/win/Paint.h"
#include "platform/win/Resource.h"
#include "platform/win/Window.h"

using namespace plat;

// The two entry points are exported by ordinal, 240 and 100, which the shell test checks are the
// library's only exports.
extern "C" Hwnd InitializeItem(TodayListItem* item, Hwnd parent) PLAT_ORDINAL(240);
extern "C" LResult ItemProc(Hwnd hwnd, std::uint32_t msg, WParam w, LParam l) PLAT_ORDINAL(100);

namespace {

// Counts refresh queries since the window's WM_CREATE; it picks the reported height.
int g_queries = 0;

void Tell(std::uint32_t msg, WParam w) {
  // Posts only when a listener window exists, so the library also runs without the test.
  if (Hwnd listener = FindWindow(u"", u"today-test-listener")) PostMessage(listener, msg, w, 0);
}

void Paint(Hwnd hwnd) {
  PaintStruct ps;
  Painter* out = BeginPaint(hwnd, ps);
  Rect rc;
  GetClientRect(hwnd, rc);
  // Draws into an off-screen surface first, then copies it to the window in one blit.
  MemorySurface mem(rc.Width(), rc.Height());
  Painter& p = mem.GetPainter();
  TodayDrawWatermarkInfo info{&p, rc, hwnd};
  // The Today screen paints its watermark into the surface first, so it shows wherever the item
  // draws nothing.
  SendMessage(GetParent(hwnd), TODAYM_DRAWWATERMARK, 0, reinterpret_cast<LParam>(&info));
  p.FillRect({4, 4, 14, 14}, Rgb(255, 0, 0));
  // Resource 191 is loaded from this library's own module, found through the address of ItemProc.
  if (Image* icon = LoadIcon(ModuleOf(reinterpret_cast<const void*>(&ItemProc)), 191, 16, 16)) {
    p.DrawImage(20, 2, *icon);
    DestroyIcon(icon);
  }
  p.SetBkMode(TRANSPARENT);
  p.SetTextColor(Rgb(255, 255, 255));
  p.DrawText(u"今日流量 12.3 MB", Rect{40, 0, rc.right - 4, rc.bottom}, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  out->Blit(0, 0, rc.Width(), rc.Height(), p, 0, 0);
  EndPaint(hwnd, ps);
}

}  // namespace

extern "C" Hwnd InitializeItem(TodayListItem* item, Hwnd parent) {
  WndClass wc;
  // The class is registered only once per process; if registration fails, no window is made and 0
  // is returned.
  if (!GetClassInfo(u"TestItem", wc) && !RegisterClass(WndClass{u"TestItem", ItemProc, nullptr, kNoBrush})) return 0;
  Hwnd hwnd = CreateWindowEx(WS_EX_TRANSPARENT, u"TestItem", u"Test item", WS_CHILD, 0, 0, 0, 0, parent, 0, nullptr,
                             nullptr);
  if (hwnd && item->enabled) ShowWindow(hwnd, SW_SHOWNORMAL);
  return hwnd;
}

extern "C" LResult ItemProc(Hwnd hwnd, std::uint32_t msg, WParam w, LParam l) {
  switch (msg) {
    case WM_CREATE:
      g_queries = 0;
      Tell(WM_USER + 11, hwnd);
      return 0;
    case WM_DESTROY:
      Tell(WM_USER + 13, hwnd);
      return 0;
    case WM_ERASEBKGND:
      // Nonzero means the background is handled; the full-surface blit in Paint covers it.
      return 1;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_TODAYCUSTOM_QUERYREFRESHCACHE: {
      // 30 pixels at first, 40 from the second query on.
      auto* item = reinterpret_cast<TodayListItem*>(l);
      int want = ++g_queries >= 2 ? 40 : 30;
      // Returns 1 only when the height changes, for example 30 on the first query and 40 on the
      // second; from the third query on it is already 40, so it returns 0.
      if (item->height == want) return 0;
      item->height = want;
      Tell(WM_USER + 12, static_cast<WParam>(want));
      return 1;
    }
    default:
      return DefWindowProc(hwnd, msg, w, l);
  }
}

namespace {
// Its destructor unregisters the window class when the library's static objects are destroyed.
struct Unregister {
  ~Unregister() { UnregisterClass(u"TestItem", nullptr); }
} g_unregister;
}  // namespace
