#include "platform/shell/TodayScreen.h"

#include <time.h>

#include <algorithm>

#include "platform/base/Text.h"
#include "platform/registry/Registry.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Module.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"

namespace plat::shell {

namespace {
constexpr std::uintptr_t kRefreshTimer = 1;
constexpr std::uint32_t kRefreshMs = 2000;
}  // namespace

TodayScreen::~TodayScreen() { Clear(); }

bool TodayScreen::Create(const Rect& rect) {
  WndClass wc;
  if (!GetClassInfo(u"DesktopExplorerWindow", wc))
    RegisterClass(WndClass{u"DesktopExplorerWindow", DefWindowProc, nullptr, kNoBrush});
  return WindowObject::Create(0, u"DesktopExplorerWindow", u"Desktop", WS_VISIBLE, rect, 0, 0);
}

Color TodayScreen::BackgroundAt(int y, int height) {
  // A vertical gradient from deep to mid blue. Today items draw white text
  // on it: even its lightest row keeps a contrast above 4.5:1 with white.
  int t = height > 1 ? (y * 255) / (height - 1) : 0;
  if (t < 0) t = 0;
  if (t > 255) t = 255;
  auto mix = [t](int a, int b) { return static_cast<std::uint8_t>(a + (b - a) * t / 255); };
  return Rgb(mix(0x0E, 0x24), mix(0x2E, 0x5C), mix(0x62, 0x9E));
}

int TodayScreen::HeaderHeight() const { return ScaleForDpi(24); }

bool TodayScreen::OnCreate(const CreateStruct&) {
  Build();
  SetTimer(GetHwnd(), kRefreshTimer, kRefreshMs);
  return true;
}

void TodayScreen::OnDestroy() { Clear(); }

void TodayScreen::PaintBackground(Painter& p, const Rect& r, int offsetY) {
  Rect client;
  GetClientRect(GetHwnd(), client);
  if (client.IsEmpty()) return;
  if (!background_ || background_->Width() != client.Width() || background_->Height() != client.Height()) {
    background_ = std::make_unique<MemorySurface>(client.Width(), client.Height());
    for (int y = 0; y < client.Height(); ++y)
      background_->GetPainter().FillRect({0, y, client.Width(), y + 1}, BackgroundAt(y, client.Height()));
  }
  // The band inside the window is copied; rows past its edges keep the
  // gradient's end colours, drawn row by row.
  int top = r.top, bottom = r.top;
  if (r.left >= 0 && r.right <= client.right) {
    top = std::clamp(r.top, -offsetY, client.bottom - offsetY);
    bottom = std::clamp(r.bottom, top, client.bottom - offsetY);
    if (bottom > top) p.Blit(r.left, top, r.Width(), bottom - top, background_->GetPainter(), r.left, top + offsetY);
  }
  for (int y = r.top; y < r.bottom; ++y)
    if (y < top || y >= bottom) p.FillRect({r.left, y, r.right, y + 1}, BackgroundAt(y + offsetY, client.Height()));
}

void TodayScreen::OnPaint(Painter& p, const Rect& invalid) {
  PaintBackground(p, invalid, 0);
  Rect client;
  GetClientRect(GetHwnd(), client);
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char buf[64];
  strftime(buf, sizeof buf, "%Y年%m月%d日", &local);
  p.SetBkMode(TRANSPARENT);
  p.SetTextColor(Rgb(0xFF, 0xFF, 0xFF));
  Font f = GetSystemFont();
  f.weight = 700;
  p.SelectFont(f);
  int h = HeaderHeight();
  p.DrawText(Utf8ToWide(buf), Rect{ScaleForDpi(6), 0, client.right, h}, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  p.Line(0, h - 1, client.right - 1, h - 1, Rgb(0x9C, 0xC4, 0xEC));
}

void TodayScreen::Build() {
  RegKey items;
  if (items.Open(HKEY_LOCAL_MACHINE, kTodayItemsKey) != ERROR_SUCCESS) return;
  std::u16string name;
  for (std::uint32_t i = 0; RegEnumKeyEx(items.Get(), i, &name) == ERROR_SUCCESS; ++i) {
    RegKey key;
    if (key.Open(items.Get(), name) != ERROR_SUCCESS) continue;
    std::uint32_t type = 0, enabled = 0, options = 0, selectability = 0;
    std::u16string dll;
    if (RegQueryDword(key.Get(), u"Type", &type) != ERROR_SUCCESS || type != kTodayCustomItemType) continue;
    if (RegQueryDword(key.Get(), u"Enabled", &enabled) != ERROR_SUCCESS || enabled == 0) continue;
    if (RegQueryString(key.Get(), u"DLL", &dll) != ERROR_SUCCESS || dll.empty()) continue;
    RegQueryDword(key.Get(), u"Options", &options);
    RegQueryDword(key.Get(), u"Selectability", &selectability);

    auto item = std::make_unique<TodayListItem>();
    item->name = name;
    item->order = i;
    item->enabled = true;
    item->options = options;
    item->selectability = selectability;
    item->dllPath = dll;
    item->module = LoadLibrary(dll);
    if (!item->module) continue;  // a missing or broken library shows no item
    auto init = reinterpret_cast<InitializeCustomItem>(GetProcAddress(item->module, kTodayInitOrdinal));
    if (init) item->window = init(item.get(), GetHwnd());
    if (!item->window) {
      FreeLibrary(item->module);
      continue;
    }
    items_.push_back(std::move(item));
  }
  Refresh();
  Layout();
}

void TodayScreen::Clear() {
  for (auto& item : items_) {
    if (IsWindow(item->window)) DestroyWindow(item->window);
    FreeLibrary(item->module);
  }
  items_.clear();
}

void TodayScreen::Layout() {
  Rect client;
  GetClientRect(GetHwnd(), client);
  int y = HeaderHeight();
  for (auto& item : items_) {
    if (!IsWindow(item->window)) continue;
    int h = item->height > 0 ? item->height : 0;
    SetWindowPos(item->window, 0, 0, y, client.Width(), h, SWP_NOZORDER);
    InvalidateRect(item->window, nullptr, true);
    y += h;
  }
  InvalidateRect(GetHwnd(), nullptr, true);
}

void TodayScreen::Refresh() {
  bool changed = false;
  for (auto& item : items_)
    if (IsWindow(item->window) &&
        SendMessage(item->window, WM_TODAYCUSTOM_QUERYREFRESHCACHE, 0, reinterpret_cast<LParam>(item.get())) == 1)
      changed = true;
  if (changed) Layout();
}

void TodayScreen::OnTimer(std::uintptr_t id) {
  if (id == kRefreshTimer) Refresh();
}

LResult TodayScreen::HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_WININICHANGE && wParam == kTodayRebuild) {
    Clear();
    Build();
    return 0;
  }
  if (message == TODAYM_DRAWWATERMARK) {
    auto* info = reinterpret_cast<TodayDrawWatermarkInfo*>(lParam);
    if (!info || !info->painter) return 0;
    // The item's rectangle in this window's coordinates decides the rows,
    // so the gradient runs on unbroken behind the items.
    Rect w, mine;
    int offset = 0;
    if (info->hwnd && GetWindowRect(info->hwnd, w) && GetWindowRect(GetHwnd(), mine)) offset = w.top - mine.top;
    PaintBackground(*info->painter, info->rc, offset);
    return 1;
  }
  return WindowObject::HandleMessage(message, wParam, lParam);
}

}  // namespace plat::shell
