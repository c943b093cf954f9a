// The library's two entries: the shell's item initialisation (ordinal 240)
// and the item's window procedure (ordinal 100).
#include "today/plugin/PeekItem.h"

#include "platform/shell/Today.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Module.h"
#include "platform/win/Paint.h"
#include "platform/win/Resource.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "today/TodayBlock.h"
#include "today/plugin/PeekReader.h"

using namespace plat;

// Exported by ordinal for the Today screen: the first creates the item's window, and the second is
// that window's procedure.
extern "C" Hwnd InitializePeekItem(TodayListItem* item, Hwnd parent) PLAT_ORDINAL(240);
extern "C" LResult PeekItemProc(Hwnd hwnd, std::uint32_t msg, WParam w, LParam l) PLAT_ORDINAL(100);

namespace {

constexpr char16_t kClassName[] = u"Zumora";
// A bit in the window's user data. It is set when the UI metric message arrives and cleared by the
// next height query.
constexpr std::intptr_t kMetricChangePending = 2;

std::uint32_t g_metricChange = 0;
int g_minHeight = 0;
int g_lastHeight = 0;

// wParam and lParam both carry the window, and Bytrove answers the window in lParam. Nothing is
// posted when Bytrove is not running.
void Announce(Hwnd hwnd) {
  if (Hwnd main = BytroveWindow()) PostMessage(main, WM_TODAY_SYNC, hwnd, static_cast<LParam>(hwnd));
}

void InitContext(Hwnd hwnd) {
  PeekItem& item = Peek();
  // A window re-created by the shell takes over: Bytrove must answer the
  // live window, not the first one.
  item.window = hwnd;
  item.instance = ModuleOf(reinterpret_cast<const void*>(&PeekItemProc));
  Announce(hwnd);
  // The icons and the resolution belong to the static context, so a re-created window reuses them.
  if (item.iconsLoaded) return;
  int larger = GetSystemMetrics(SM_CXSCREEN);
  if (GetSystemMetrics(SM_CYSCREEN) > larger) larger = GetSystemMetrics(SM_CYSCREEN);
  // A screen whose larger side exceeds 320 pixels gets 32-pixel icons, otherwise 16. For example,
  // 480 by 640 gives 32.
  item.highResolution = larger > 320;
  item.iconSize = item.highResolution ? 32 : 16;
  int n = item.iconSize;
  item.online = LoadIcon(item.instance, item.highResolution ? 170 : 191, n, n);
  item.offline = LoadIcon(item.instance, item.highResolution ? 169 : 192, n, n);
  item.folded = LoadIcon(item.instance, item.highResolution ? 104 : 106, n, n);
  item.unfolded = LoadIcon(item.instance, item.highResolution ? 105 : 107, n, n);
  item.iconsLoaded = true;
}

// Decides from what the last paint showed. A pending change always repaints, the not-running text
// repaints once Bytrove's window exists, and the configure text repaints once lines are held.
bool RepaintAfterRead(const PeekItem& item) {
  switch (item.painted) {
    case kPeekNeedsPaint:
      return true;
    case kPeekNotRunning:
      return BytroveWindow() != 0;
    case kPeekConfigure:
      return !item.lines.empty();
    default:
      return false;
  }
}

void OnSync(Hwnd hwnd) {
  PeekItem& item = Peek();
  PeekBlockContent read;
  if (!ReadPeekBlock(item.guard, read)) return;  // keeps what it had
  // The status icon tells the connection's state: a change of it alone is
  // worth a repaint, or the icon would lag until the text next changes.
  if (read.connected != item.connected) item.painted = kPeekNeedsPaint;
  item.connected = read.connected;
  PeekHeldChange change = UpdateHeldLines(item.lines, std::move(read.lines));
  // A clear while the configure text is showing changes nothing on screen, so it does not force a
  // paint.
  if ((change == PeekHeldChange::Cleared && item.painted != kPeekConfigure) || change == PeekHeldChange::Replaced)
    item.painted = kPeekNeedsPaint;
  if (RepaintAfterRead(item)) InvalidateRect(hwnd, nullptr, true);
}

LResult OnQueryRefresh(Hwnd hwnd, TodayListItem* desc) {
  if (!desc) return 0;
  PeekItem& item = Peek();
  Announce(hwnd);
  const bool running = BytroveWindow() != 0;
  if (!running && item.painted != kPeekNotRunning) {
    // Bytrove is gone (ended, killed): say so now rather than keep showing
    // its last figures, whether or not the height changes below.
    item.connected = false;
    InvalidateRect(hwnd, nullptr, false);
  }
  // One row when Bytrove is gone, the item is folded or no lines are held. At 96 dpi, three
  // unfolded lines give 3*16+4 = 52 pixels, and one row gives 20.
  int shown = (!running || item.isFolded || item.lines.empty()) ? 1 : static_cast<int>(item.lines.size());
  int height = shown * PeekScale(16) + PeekScale(4);
  g_lastHeight = height;
  if (height != desc->height) {
    desc->height = height;
    InvalidateRect(hwnd, nullptr, false);
    // Returning 1 tells the Today screen that the height changed and the items must be laid out
    // again.
    return 1;
  }
  std::intptr_t user = GetWindowLong(hwnd, GWL_USERDATA);
  if (!(user & kMetricChangePending)) return 0;
  // The shell lays the item out twice: once at a different height, then
  // back at the computed one on the next query.
  int minimum = PeekScale(20);
  // The new height always differs from the current one: above the minimum it drops to the minimum,
  // otherwise it becomes twice the minimum. At 96 dpi, 52 becomes 20 and 20 becomes 40.
  desc->height = desc->height > minimum ? minimum : minimum + minimum;
  SetWindowLong(hwnd, GWL_USERDATA, user & ~kMetricChangePending);
  InvalidateRect(hwnd, nullptr, false);
  return 1;
}

void OnButtonDown(Hwnd hwnd, LParam l) {
  Point pt{XOfLParam(l), YOfLParam(l)};
  if (Peek().toggle.Contains(pt)) return;  // the toggle acts on release
  if (SHRecognizeGesture(ShrgInfo{hwnd, pt, SHRG_RETURNCMD}) != GN_CONTEXTMENU) return;
  Hwnd main = BytroveWindow();
  if (!main) return;
  // The gesture point is in client coordinates; Bytrove receives screen coordinates, packed by
  // TodayMenuWParam.
  ClientToScreen(hwnd, pt);
  PostMessage(main, WM_TODAY_MENU, TodayMenuWParam(pt.x, pt.y), 0);
}

void OnButtonUp(Hwnd hwnd, LParam l) {
  PeekItem& item = Peek();
  Point pt{XOfLParam(l), YOfLParam(l)};
  if (item.toggle.Contains(pt)) {
    // Only the paint changes here; the item's height follows the folded state at the next height
    // query.
    item.isFolded = !item.isFolded;
    InvalidateRect(hwnd, nullptr, true);
    return;
  }
  if (Hwnd main = BytroveWindow()) PostMessage(main, WM_COMMAND, MakeWParam(kTodayShowMainCommand, 0), 0);
}

}  // namespace

extern "C" Hwnd InitializePeekItem(TodayListItem* item, Hwnd parent) {
  Instance self = ModuleOf(reinterpret_cast<const void*>(&PeekItemProc));
  WndClass wc;
  // Registers the class unless one of this name already uses this library's procedure. A failed
  // registration returns 0 and creates no window.
  if (!GetClassInfo(kClassName, wc) || wc.proc != &PeekItemProc) {
    if (!RegisterClass(WndClass{kClassName, PeekItemProc, self, kNoBrush})) return 0;
  }
  // Created with zero size; the height is set later through the query-refresh answers.
  Hwnd hwnd = CreateWindowEx(WS_EX_TRANSPARENT, kClassName, kBytroveWindowTitle, WS_CHILD, 0, 0, 0, 0, parent, 0,
                             self, nullptr);
  if (hwnd && item && item->enabled) ShowWindow(hwnd, SW_SHOWNORMAL);
  return hwnd;
}

extern "C" LResult PeekItemProc(Hwnd hwnd, std::uint32_t msg, WParam w, LParam l) {
  switch (msg) {
    case WM_CREATE:
      SetWindowLong(hwnd, GWL_USERDATA, 0);
      g_metricChange = RegisterWindowMessage(u"SH_UIMETRIC_CHANGE");
      g_minHeight = g_lastHeight = PeekScale(20);
      InitContext(hwnd);
      return 0;
    case WM_DESTROY:
      // Only the live window is cleared, so destroying an older window does not drop the newer one
      // that took over.
      if (Peek().window == hwnd) Peek().window = 0;
      return 0;
    case WM_PAINT:
      PaintPeekItem(hwnd);
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased without drawing it, because each paint fills the whole
      // client area from a memory surface with the watermark beneath.
      return 1;
    case WM_LBUTTONDOWN:
      OnButtonDown(hwnd, l);
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp(hwnd, l);
      return 0;
    case WM_TODAYCUSTOM_QUERYREFRESHCACHE:
      return OnQueryRefresh(hwnd, reinterpret_cast<TodayListItem*>(l));
    case WM_TODAYCUSTOM_RECEIVEDSELECTION:
    case WM_TODAYCUSTOM_LOSTSELECTION:
      return 0;
    case WM_TODAY_SYNC:
      OnSync(hwnd);
      return 0;
    default:
      // Marks the metric change for the next height query; the message still goes on to
      // DefWindowProc.
      if (g_metricChange && msg == g_metricChange)
        SetWindowLong(hwnd, GWL_USERDATA, GetWindowLong(hwnd, GWL_USERDATA) | kMetricChangePending);
      return DefWindowProc(hwnd, msg, w, l);
  }
}

PeekItem& Peek() {
  static PeekItem item;
  return item;
}

PeekItem::~PeekItem() {
  DestroyIcon(online);
  DestroyIcon(offline);
  DestroyIcon(folded);
  DestroyIcon(unfolded);
}

namespace {

// A static object whose destructor unregisters the class when the library's statics are destroyed.
struct Unregister {
  ~Unregister() { UnregisterClass(kClassName, nullptr); }
} g_unregister;

}  // namespace

// The dpi is read at the first call, with 0 meaning not yet read. Adding 48 rounds to the nearest
// value: 16 at 130 dpi gives (2080+48)/96 = 22.
int PeekScale(int v) {
  PeekItem& item = Peek();
  if (!item.verticalDpi) item.verticalDpi = GetScreenDpi();
  return (v * item.verticalDpi + 48) / 96;
}

int PeekScaleX(int v) {
  PeekItem& item = Peek();
  if (!item.horizontalDpi) item.horizontalDpi = GetScreenDpi();
  return (v * item.horizontalDpi + 48) / 96;
}

Hwnd BytroveWindow() { return FindWindow(kBytroveWindowClass, kBytroveWindowTitle); }
