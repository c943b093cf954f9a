/*
 * Shows and edits one date-time value as a row of numeric fields and literal text, built from a
 * format string. SetFormat parses the format into parts_, and FormattedText, OnPaint and
 * OnLButtonDown walk those same parts in order, so the painted pieces and the tap hit-test agree
 * with the text. field_ counts only field parts, never literals, and names the field that Up/Down
 * change through StepField. Every value change goes through SetSystemTime, which validates it and
 * recomputes the day of the week before the repaint and the DTN_DATETIMECHANGE notice.
 */
#include "platform/controls/DateTimePicker.h"

#include <algorithm>

#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"

namespace plat {

namespace {

bool IsFieldLetter(char16_t c) {
  return c == u'y' || c == u'M' || c == u'd' || c == u'H' || c == u'm' || c == u's';
}

int DayOfWeek(int y, int m, int d) {  // 0 = Sunday
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count as months of the year before.
  if (m < 3) --y;
  return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

// Maps v into lo..hi as a cycle. For example, Wrap(13, 1, 12) gives 1 and Wrap(0, 1, 12) gives 12,
// because the second modulo turns C++'s negative remainder positive.
int Wrap(int v, int lo, int hi) {
  int n = hi - lo + 1;
  return lo + ((v - lo) % n + n) % n;
}

// Builds decimal digits, zero-padded on the left to width. The s.empty() test makes 0 yield "0",
// and a negative value loses its sign. For example, Digits(7, 2) is "07", and Digits(7, 0) is "7".
std::u16string Digits(int v, int width) {
  std::u16string s;
  for (int x = v < 0 ? -v : v; x > 0 || s.empty(); x /= 10) s.insert(s.begin(), static_cast<char16_t>(u'0' + x % 10));
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), u'0');
  return s;
}

}  // namespace

DateTimePicker::DateTimePicker() {
  GetLocalTime(value_);
  value_.milliseconds = 0;
}

bool DateTimePicker::OnCreate(const CreateStruct& cs) {
  // A picker created without SetFormat gets its style's default format here, once the window and
  // its style exist.
  if (parts_.empty()) SetFormat({});
  return Control::OnCreate(cs);
}

bool DateTimePicker::WantsFocus() const { return CanFocus(); }

bool DateTimePicker::SetFormat(std::u16string_view format) {
  if (format.empty()) {
    // Before the window exists there is no style to read, so the date format is the default.
    bool time = GetHwnd() && (GetStyle() & DTS_TIMEFORMAT) == DTS_TIMEFORMAT;
    format = time ? u"HH:mm:ss" : u"yyyy-MM-dd";
  }
  std::vector<Part> parts;
  // Splits the format into runs of one repeated character. For example, "yyyy-MM-dd" gives y(width
  // 4), "-", M(2), "-", d(2).
  for (std::size_t i = 0; i < format.size();) {
    char16_t c = format[i];
    std::size_t j = i;
    while (j < format.size() && format[j] == c) ++j;
    if (IsFieldLetter(c)) {
      int run = static_cast<int>(j - i);
      // A year is always four digits, whatever its run length. Any other letter run of two or more
      // is padded to two digits, and a single letter means unpadded (width 0).
      parts.push_back(Part{{}, c, c == u'y' ? 4 : run >= 2 ? 2 : 0});
    } else {
      // Consecutive non-letter runs join one literal part. For example, ", " becomes a single
      // part.
      if (parts.empty() || parts.back().field) parts.push_back(Part{});
      parts.back().literal.append(format.substr(i, j - i));
    }
    i = j;
  }
  parts_ = std::move(parts);
  field_ = 0;
  Redraw();
  // False when the format holds no field. The parts are still replaced in that case.
  return FieldCount() > 0;
}

int DateTimePicker::FieldCount() const {
  return static_cast<int>(std::count_if(parts_.begin(), parts_.end(), [](const Part& p) { return p.field != 0; }));
}

int DateTimePicker::GetSystemTime(SystemTime& out) const {
  out = value_;
  return GDT_VALID;
}

bool DateTimePicker::SetSystemTime(const SystemTime& st) {
  // Every field is range-checked, and the day is checked against the length of its own month. The
  // caller's dayOfWeek is ignored and recomputed below.
  if (st.month < 1 || st.month > 12 || st.day < 1 || st.day > DaysInMonth(st.year, st.month) || st.hour < 0 ||
      st.hour > 23 || st.minute < 0 || st.minute > 59 || st.second < 0 || st.second > 59 || st.year < 100 ||
      st.year > 9999)
    return false;
  value_ = st;
  value_.dayOfWeek = DayOfWeek(st.year, st.month, st.day);
  Redraw();
  return true;
}

bool DateTimePicker::GetVariantTime(double& out) const { return SystemTimeToVariantTime(value_, out); }

bool DateTimePicker::SetVariantTime(double vt) {
  SystemTime st;
  return VariantTimeToSystemTime(vt, st) && SetSystemTime(st);
}

std::u16string DateTimePicker::FormattedText() const {
  std::u16string out;
  for (const Part& p : parts_) {
    switch (p.field) {
      case 0: out += p.literal; break;
      // The year ignores the part's width and is always four digits.
      case u'y': out += Digits(value_.year, 4); break;
      case u'M': out += Digits(value_.month, p.width); break;
      case u'd': out += Digits(value_.day, p.width); break;
      case u'H': out += Digits(value_.hour, p.width); break;
      case u'm': out += Digits(value_.minute, p.width); break;
      case u's': out += Digits(value_.second, p.width); break;
      default: break;
    }
  }
  return out;
}

void DateTimePicker::StepField(int delta) {
  int k = 0;
  char16_t f = 0;
  // Finds the field_-th field part, counting field parts only. With no such part, f stays 0 and
  // the switch returns without change.
  for (const Part& p : parts_)
    if (p.field && k++ == field_) f = p.field;
  SystemTime v = value_;
  switch (f) {
    // The year stops at its limits, while every other field wraps around.
    case u'y': v.year = std::clamp(v.year + delta, 1601, 9999); break;
    case u'M': v.month = Wrap(v.month + delta, 1, 12); break;
    case u'd': v.day = Wrap(v.day + delta, 1, DaysInMonth(v.year, v.month)); break;
    case u'H': v.hour = Wrap(v.hour + delta, 0, 23); break;
    case u'm': v.minute = Wrap(v.minute + delta, 0, 59); break;
    case u's': v.second = Wrap(v.second + delta, 0, 59); break;
    default: return;
  }
  // A month or year step can leave the day past the month's end, for example January 31 stepped to
  // February. The day is cut to the last day of the new month.
  v.day = std::min(v.day, DaysInMonth(v.year, v.month));
  if (!SetSystemTime(v)) return;
  NmDateTimeChange nm;
  // The notice points at the stored value itself rather than at a copy.
  nm.st = &value_;
  NotifyParent(nm.hdr, DTN_DATETIMECHANGE);
}

void DateTimePicker::OnPaint(Painter& p, const Rect&) {
  Rect r = ClientRect();
  p.FillRect(r, IsEnabled() ? theme::kWindow : theme::kFace);
  DrawFrame(p, r, HasFocus());
  p.SetBkMode(TRANSPARENT);
  int x = ScaleForDpi(3), k = 0;
  std::u16string all = FormattedText();
  std::size_t at = 0;
  for (const Part& part : parts_) {
    // Recovers each part's slice of the formatted text. A literal uses its own length and a year
    // uses four characters.
    std::size_t len = part.field ? (part.field == u'y' ? 4 : 0) : part.literal.size();
    if (part.field && part.field != u'y') {  // unpadded fields vary in length
      // An unpadded field takes as many digits as follow, for example "7" or "12".
      std::size_t end = at;
      while (end < all.size() && all[end] >= u'0' && all[end] <= u'9') ++end;
      len = end - at;
    }
    std::u16string piece = all.substr(at, len);
    at += len;
    int w = piece.empty() ? 0 : p.GetTextExtent(piece).cx;
    // The current field is highlighted only while the control has the focus.
    bool current = part.field && k == field_ && HasFocus();
    if (current) p.FillRect({x, 2, x + w, r.bottom - 2}, theme::kHighlight);
    p.SetTextColor(current ? theme::kHighlightText : IsEnabled() ? theme::kText : theme::kGrayText);
    p.DrawText(piece, Rect{x, 0, x + w + 1, r.bottom}, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    x += w;
    if (part.field) ++k;
  }
}

void DateTimePicker::OnLButtonDown(Point pt, WParam) {
  // Measures with a 1x1 off-screen surface, because no paint is in progress. The slicing repeats
  // OnPaint's, with the year capped at four digits.
  MemorySurface measure(1, 1);
  Painter& p = measure.GetPainter();
  std::u16string all = FormattedText();
  int x = ScaleForDpi(3), k = 0, best = field_;
  std::size_t at = 0;
  for (const Part& part : parts_) {
    std::size_t len = part.field ? 0 : part.literal.size();
    if (part.field) {
      std::size_t end = at;
      while (end < all.size() && all[end] >= u'0' && all[end] <= u'9' && (part.field != u'y' || end - at < 4)) ++end;
      len = end - at;
    }
    int w = len ? p.GetTextExtent(all.substr(at, len)).cx : 0;
    at += len;
    if (part.field) {
      // Keeps the last field whose left edge, less 2 pixels, is at or left of the tap. A tap left
      // of every field keeps the current field. The tap only chooses a field and never changes the
      // value.
      if (pt.x >= x - 2) best = k;
      ++k;
    }
    x += w;
  }
  field_ = best;
  Redraw();
}

bool DateTimePicker::OnKeyDown(std::uint32_t vk) {
  switch (vk) {
    case VK_LEFT:
      // Left and Right stop at the first and last field instead of wrapping.
      field_ = std::max(0, field_ - 1);
      Redraw();
      return true;
    case VK_RIGHT:
      field_ = std::min(FieldCount() - 1, field_ + 1);
      Redraw();
      return true;
    case VK_UP:
      // Up and Down are always consumed here, so they never reach the dialog to move the focus.
      StepField(1);
      return true;
    case VK_DOWN:
      StepField(-1);
      return true;
    default:
      // Every other key goes to the base, which hands navigation keys to the parent.
      return Control::OnKeyDown(vk);
  }
}

}  // namespace plat
