// Painting of the item: the Today screen's watermark behind, the status
// icon, then the text or a line saying why there is none.
#include "platform/shell/Today.h"
#include "platform/win/Message.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"
#include "today/plugin/PeekItem.h"

using namespace plat;

namespace {

// Drawn when Bytrove's window is not found, and when Bytrove runs but no lines are held.
constexpr char16_t kNotRunning[] = u"主程序没有运行";
constexpr char16_t kConfigure[] = u"请先配置今日显示内容";
constexpr std::uint32_t kTextFormat = DT_LEFT | DT_SINGLELINE | DT_NOPREFIX;

void PaintInto(Hwnd hwnd, Painter& p, const Rect& client) {
  PeekItem& item = Peek();
  p.SelectFont(GetSystemFont());
  TodayDrawWatermarkInfo info{&p, client, hwnd};
  // The parent draws the Today screen's background into the surface, so the item blends with it.
  SendMessage(GetParent(hwnd), TODAYM_DRAWWATERMARK, 0, reinterpret_cast<LParam>(&info));
  p.SetBkMode(TRANSPARENT);
  p.SetTextColor(Rgb(255, 255, 255));

  // Cleared on each paint, so a tap can only hit a toggle that the current paint drew; with one
  // line there is none.
  item.toggle = Rect{};
  if (Image* status = item.connected ? item.online : item.offline) p.DrawImage(PeekScale(2), PeekScale(2), *status);

  Rect text{client.left + PeekScaleX(28), client.top + PeekScale(3), client.right - PeekScaleX(10), client.bottom};
  // Checked before the lines, so stale lines are not shown once Bytrove is gone.
  if (!BytroveWindow()) {
    p.DrawText(kNotRunning, text, kTextFormat);
    item.painted = kPeekNotRunning;
    return;
  }
  if (item.lines.empty()) {
    p.DrawText(kConfigure, text, kTextFormat);
    item.painted = kPeekConfigure;
    return;
  }
  for (std::size_t i = 0; i < item.lines.size(); ++i) {
    Rect line = text;
    // The fold toggle appears only when there is more than one line. It sits at the right of the
    // first row, whose text is narrowed to end before it.
    if (i == 0 && item.lines.size() > 1) {
      int x = client.right - item.iconSize;
      item.toggle = Rect{x, PeekScale(2), x + item.iconSize, PeekScale(2) + item.iconSize};
      if (Image* toggle = item.isFolded ? item.folded : item.unfolded) p.DrawImage(x, PeekScale(2), *toggle);
      line.right = x - 2;
    }
    p.DrawText(item.lines[i], line, kTextFormat);
    text.top += PeekScale(16);
    // When folded, only the first line is shown; otherwise rows stop once the next one would start
    // below the client area.
    if (text.top > text.bottom || item.isFolded) break;
  }
  item.painted = kPeekLines;
}

}  // namespace

void PaintPeekItem(Hwnd hwnd) {
  PaintStruct ps;
  Painter* out = BeginPaint(hwnd, ps);
  if (!out) return;
  Rect client;
  GetClientRect(hwnd, client);
  // An empty client area skips drawing, but the paint is still ended.
  if (client.Width() > 0 && client.Height() > 0) {
    MemorySurface mem(client.Width(), client.Height());
    PaintInto(hwnd, mem.GetPainter(), client);
    out->Blit(0, 0, client.Width(), client.Height(), mem.GetPainter(), 0, 0);
  }
  EndPaint(hwnd, ps);
}
