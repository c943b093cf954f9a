/*
 * Draws the history chart with the platform painter and gives the sizes callers use to lay it out
 * and scroll it. ChartScale picks one scale from the area, and text, padding, the 44-unit axis
 * column and the bar pitch all grow from it through Scaled. As a result, ChartBarsShown and
 * ChartWidthFor reckon the same plot width that DrawHistoryChart lays out. Drawing goes title,
 * legend, scale and grid, then the visible bars from firstBar with their labels, then the
 * allowance line.
 */
#include "history/HistoryChart.h"

#include <algorithm>

#include "config/ValueFormat.h"
#include "platform/base/Format.h"
#include "platform/base/Time.h"

namespace {

constexpr plat::Color kBackground = plat::Rgb(0xFF, 0xFF, 0xFF);
constexpr plat::Color kText = plat::Rgb(0x20, 0x20, 0x20);
constexpr plat::Color kGrid = plat::Rgb(0xD8, 0xD8, 0xD8);

// Sizes scale with the chart: the small screen's 240 pixels are the base.
int Scaled(int width, int base) { return std::max(base, base * width / 240); }

std::u16string Traffic(std::uint64_t bytes) { return std::u16string(FormatTraffic(bytes, 0).View()); }

// A scale top above `peak` that reads well: a few times a power of ten
// of KB, MB or GB.
std::uint64_t NiceTop(std::uint64_t peak) {
  // A zero peak (no traffic and no allowance) still gets a 1024-byte top, so yOf never divides by
  // zero.
  if (peak == 0) return 1024;
  std::uint64_t unit = 1;
  while (unit * 1024 <= peak && unit < (std::uint64_t{1} << 50)) unit *= 1024;
  // The unit has climbed in steps of 1024 while a further step still fits under the peak. For a
  // peak of 3,500,000 bytes unit stops at 1,048,576, and the first multiple that reaches the peak
  // is 4 × 1,048,576.
  for (std::uint64_t step = 1;; step *= 10)
    for (std::uint64_t m : {1, 2, 3, 4, 5, 6, 8})
      if (unit * step * m >= peak) return unit * step * m;
}

// Month bars read two-digit year, slash, two-digit month; day bars read the day of the month. The
// label is empty when the bucket start has no local time.
std::u16string BarLabel(const ReportBucket& b, bool perMonth) {
  plat::SystemTime st;
  if (!plat::TimeToLocal(b.start, st)) return u"";
  char16_t text[16];
  if (perMonth)
    plat::FormatInto(text, 16, u"%d/%02d", st.year % 100, st.month);
  else
    plat::FormatInto(text, 16, u"%d", st.day);
  return text;
}

// Bars whose label is drawn: every one when there is room, else a steady
// stride (for days, the 1st and every fifth day).
bool Labelled(const ReportBucket& b, bool perMonth, int index, int pitch, int labelWidth) {
  if (pitch >= labelWidth) return true;
  // Month bars keep every n-th bar, with n = labelWidth / pitch rounded up: a 30-pixel label at
  // pitch 7 labels every fifth. The index counts from the chart's first bar, not the first shown,
  // so labels stay on the same months while scrolling.
  if (perMonth) return index % ((labelWidth + pitch - 1) / pitch) == 0;
  plat::SystemTime st;
  if (!plat::TimeToLocal(b.start, st)) return false;
  // A stride of 5 when five bars are as wide as a label, else 10. Day 30 is never labelled, so no
  // label crowds the next 1st.
  const int stride = pitch * 5 >= labelWidth ? 5 : 10;
  return st.day == 1 || (st.day % stride == 0 && st.day < 30);
}

}  // namespace

// Never below 1; a 480×320 area gives min(480, 240) = 240.
int ChartScale(const plat::Rect& area) { return std::max(1, std::min(area.Width(), area.Height() * 3 / 4)); }

int ChartBarPitch(int scale) { return Scaled(scale, 7); }

int ChartBarsShown(const plat::Rect& area) {
  const int s = ChartScale(area);
  // The same subtraction DrawHistoryChart makes for its plot: at scale 240 on a 240-wide area, 240
  // - 44 - 4 = 192 pixels, or 27 bars of pitch 7.
  const int plot = area.Width() - Scaled(s, 44) - Scaled(s, 4);
  return std::max(1, plot / ChartBarPitch(s));
}

int ChartWidthFor(int bars, int height) {
  // The scale comes from the height, which matches ChartScale while the result is at least three
  // quarters of the height. The trailing 2 is the gap before the first bar. For 30 bars at height
  // 320: 44 + 4 + 210 + 2 = 260.
  const int s = height * 3 / 4;
  return Scaled(s, 44) + Scaled(s, 4) + bars * ChartBarPitch(s) + 2;
}

std::uint64_t DailyAllowance(std::uint64_t periodAllowance, std::int64_t periodStart, std::int64_t periodEnd) {
  // Adding half a day before dividing rounds to the nearest whole day, so a 31-day period an hour
  // short across a clock change still counts 31. A zero or negative span counts as one day.
  const std::int64_t days = std::max<std::int64_t>(1, (periodEnd - periodStart + 43200) / 86400);
  return periodAllowance / static_cast<std::uint64_t>(days);
}

void DrawHistoryChart(plat::Painter& p, const plat::Rect& area, const HistoryChart& chart, int firstBar) {
  const int w = ChartScale(area);
  p.FillRect(area, kBackground);
  plat::Font font = plat::GetSystemFont();
  font.height = Scaled(w, 11);
  p.SelectFont(font);
  p.SetBkMode(plat::TRANSPARENT);
  p.SetTextColor(kText);

  const int line = font.height + Scaled(w, 3);
  const int pad = Scaled(w, 4);
  // Without a title (the dialog shows its own) the legend moves up.
  plat::Rect titleRect{area.left + pad, area.top + pad / 2, area.right - pad,
                       area.top + pad / 2 + (chart.title.empty() ? 0 : line)};
  p.DrawText(chart.title, titleRect, plat::DT_LEFT | plat::DT_SINGLELINE | plat::DT_END_ELLIPSIS | plat::DT_NOPREFIX);

  // Legend under the title.
  const int box = font.height - Scaled(w, 3);
  int x = area.left + pad;
  const int legendTop = titleRect.bottom;
  // Each entry draws its swatch at x, then moves x past the swatch, the text and a gap, so entries
  // follow each other in call order.
  auto legend = [&](plat::Color c, std::u16string_view text) {
    p.FillRect({x, legendTop + (line - box) / 2, x + box, legendTop + (line - box) / 2 + box}, c);
    x += box + Scaled(w, 2);
    const plat::Size extent = p.GetTextExtent(text);
    p.DrawText(text, plat::Rect{x, legendTop, x + extent.cx + 2, legendTop + line}, plat::DT_LEFT | plat::DT_SINGLELINE);
    x += extent.cx + Scaled(w, 8);
  };
  legend(kChartReceived, u"接收");
  legend(kChartSent, u"发送");
  if (chart.allowance) legend(kChartAllowance, chart.perMonth ? u"配额" : u"日均配额");

  const int axis = Scaled(w, 44);
  // The scale's top label is centred on the top line: half a line of room.
  const plat::Rect plot{area.left + axis, legendTop + line + line / 2, area.right - pad, area.bottom - line - pad / 2};
  // An area too small for a plot gets only its title and legend.
  if (plot.IsEmpty()) return;

  int pitch = ChartBarPitch(w);
  const int shown = std::max(1, plot.Width() / pitch);
  const int count = static_cast<int>(chart.bars.size());
  // A short range spreads its bars over the width, up to four times as wide.
  if (count > 0 && count < shown) pitch = std::max(pitch, std::min(pitch * 4, (plot.Width() - 2) / count));
  // Kept inside the bars; with no bars it is 0, and the loops below draw nothing.
  firstBar = std::clamp(firstBar, 0, std::max(0, count - 1));
  const int last = std::min(count, firstBar + shown);

  // The allowance takes part in the peak, so its line never rises above the plot.
  std::uint64_t peak = chart.allowance;
  for (int i = firstBar; i < last; ++i) peak = std::max(peak, chart.bars[i].Flow());
  const std::uint64_t top = NiceTop(peak);
  auto yOf = [&](std::uint64_t v) {
    // Computed in double so large byte counts cannot overflow int. Zero lands on the plot's bottom
    // and top on its top edge.
    return plot.bottom - static_cast<int>(static_cast<double>(v) / static_cast<double>(top) * plot.Height());
  };

  // Scale: the top and the middle, with grid lines.
  for (std::uint64_t v : {top, top / 2}) {
    const int y = yOf(v);
    p.Line(plot.left, y, plot.right, y, kGrid);
    p.DrawText(Traffic(v), plat::Rect{area.left, y - line / 2, plot.left - Scaled(w, 3), y + line / 2},
               plat::DT_RIGHT | plat::DT_SINGLELINE | plat::DT_VCENTER);
  }
  p.Line(plot.left, plot.top, plot.left, plot.bottom, kText);
  p.Line(plot.left, plot.bottom, plot.right, plot.bottom, kText);

  // About a quarter of the pitch is gap, at least one pixel: pitch 7 gives 6-pixel bars, and pitch
  // 19 gives 15.
  const int barWidth = std::max(1, pitch - std::max(1, pitch / 4));
  const int labelWidth = p.GetTextExtent(chart.perMonth ? u"26/12" : u"30").cx + Scaled(w, 2);
  for (int i = firstBar; i < last; ++i) {
    const ReportBucket& b = chart.bars[i];
    const int left = plot.left + 2 + (i - firstBar) * pitch + (pitch - barWidth) / 2;
    const int yReceived = yOf(b.received);
    const int yAll = yOf(b.Flow());
    // Received rises from the axis and sent is stacked on top of it, up to the bar's total flow.
    if (b.received) p.FillRect({left, yReceived, left + barWidth, plot.bottom}, kChartReceived);
    if (b.sent) p.FillRect({left, yAll, left + barWidth, yReceived}, kChartSent);
    if (Labelled(b, chart.perMonth, i, pitch, labelWidth)) {
      const int mid = left + barWidth / 2;
      // The label box is twice labelWidth wide, centred on the bar, and not clipped.
      p.DrawText(BarLabel(b, chart.perMonth),
                 plat::Rect{mid - labelWidth, plot.bottom + 1, mid + labelWidth, plot.bottom + 1 + line},
                 plat::DT_CENTER | plat::DT_SINGLELINE | plat::DT_NOCLIP);
    }
  }
  if (chart.allowance) {
    const int y = yOf(chart.allowance);
    // Drawn after the bars so it lies over them; it grows thicker as the scale grows.
    p.Line(plot.left, y, plot.right, y, kChartAllowance, Scaled(w, 1));
  }
  if (count == 0)
    p.DrawText(u"没有记录", plot, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
}
