#include "ui/controls/TextLines.h"

std::vector<TextLine> WrapText(std::u16string_view text, int width,
                               const std::function<int(std::u16string_view)>& measure) {
  std::vector<TextLine> lines;
  int n = static_cast<int>(text.size());
  int start = 0;
  while (true) {
    // One paragraph: up to the next line break (CR LF, LF or CR).
    int end = start;
    while (end < n && text[end] != u'\n' && text[end] != u'\r') ++end;
    int at = start;
    while (true) {
      // The most characters from `at` that fit (widths grow with length).
      int lo = at, hi = end;
      while (lo < hi) {
        int mid = lo + (hi - lo + 1) / 2;
        if (measure(text.substr(at, mid - at)) <= width) lo = mid;
        else hi = mid - 1;
      }
      int fit = lo;
      if (fit == at && at < end) fit = at + 1;  // a character wider than the box still takes a line
      if (fit == end) {
        lines.push_back({at, end - at});
        break;
      }
      int cut = fit;
      for (int k = fit; k > at; --k)
        if (text[k - 1] == u' ') {
          cut = k;
          break;
        }
      lines.push_back({at, cut - at});
      at = cut;
    }
    if (end >= n) break;
    start = end + ((text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n') ? 2 : 1);
    if (start >= n) {
      lines.push_back({n, 0});
      break;
    }
  }
  return lines;
}

int LineOfOffset(const std::vector<TextLine>& lines, int offset) {
  int line = 0;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i)
    if (lines[i].start <= offset) line = i;
  return line;
}
