// The history as a bar chart: one bar per day (or per month) with received
// and sent stacked, a scale on the left, dates below and, for a plan, its
// allowance as a line. Drawn with the device layer's painter, so the report
// dialog and the report command's PNG draw the same picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history/ReportBuckets.h"
#include "platform/win/Paint.h"

struct HistoryChart {
  std::u16string title;  // empty: no title line
  std::vector<ReportBucket> bars;  // days or months, in start order
  bool perMonth = false;
  // The allowance a bar is held against (a day's share of it per day); 0
  // draws no line.
  std::uint64_t allowance = 0;
};

// Colours of the two parts of a bar and of the allowance line.
constexpr plat::Color kChartReceived = plat::Rgb(0x2E, 0x7D, 0xD2);
constexpr plat::Color kChartSent = plat::Rgb(0xF5, 0x8A, 0x1F);
constexpr plat::Color kChartAllowance = plat::Rgb(0xD0, 0x20, 0x20);

// What text and bars scale with: the width, or for a wide chart three
// quarters of its height; 240 on the small screen, 480 on the large one.
int ChartScale(const plat::Rect& area);
// The width one bar takes (bar and gap) at a scale.
int ChartBarPitch(int scale);
// How many bars the plot area of a chart in `area` shows at once.
int ChartBarsShown(const plat::Rect& area);
// The width a chart of that height needs to show `bars` bars at once.
int ChartWidthFor(int bars, int height);
// Draws the chart in `area`, bars from `firstBar` on (the dialog scrolls by
// changing it).
void DrawHistoryChart(plat::Painter& painter, const plat::Rect& area, const HistoryChart& chart, int firstBar);

// The daily share of a period's allowance, for day bars.
std::uint64_t DailyAllowance(std::uint64_t periodAllowance, std::int64_t periodStart, std::int64_t periodEnd);
