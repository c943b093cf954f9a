/*
 * Turns byte counts, second counts, times, speeds, addresses, shares and money into UTF-16 text.
 * Each buffer form returns the full text length even when the buffer is too short. The multi-piece
 * traffic and duration forms build their text through Sink, which keeps measuring after the buffer
 * fills. Every ValueText overload runs its buffer form through IntoValueText, which limits the
 * stored length to the fixed buffer. Traffic and duration modes either list every non-zero part or
 * pick a single unit, and a list that prints nothing gets a zero text appended.
 */
#include "config/ValueFormat.h"

#include "platform/base/Format.h"

namespace {

// Appends formatted pieces to a caller buffer, counting the full length even
// once the buffer is full, so the caller can tell the text was cut.
class Sink {
 public:
  Sink(char16_t* out, std::size_t capacity) : out_(out), capacity_(capacity) {
    // Terminating at once means a result to which nothing is ever added is still an empty string.
    if (out_ && capacity_ > 0) out_[0] = 0;
  }

  template <class... A>
  void Add(std::u16string_view format, const A&... args) {
    // Once length_ reaches capacity, each piece is only measured against a null buffer of size 0,
    // so length_ still grows to the full text length.
    bool room = out_ && length_ < capacity_;
    length_ += plat::FormatInto(room ? out_ + length_ : nullptr, room ? capacity_ - length_ : 0,
                                format, args...);
  }

  std::size_t Length() const { return length_; }

 private:
  char16_t* out_;
  std::size_t capacity_;
  std::size_t length_ = 0;
};

constexpr std::uint64_t kKilo = 1024;
constexpr std::uint64_t kMega = kKilo * 1024;
constexpr std::uint64_t kGiga = kMega * 1024;

// One count with an optional fraction in hundredths and the unit.
void AddOneUnit(Sink& sink, std::uint64_t count, std::uint64_t fractionGroup, char16_t unit) {
  sink.Add(u"%ld", count);
  if (unit == u'B') {
    sink.Add(u"B");
    return;
  }
  // The fraction is the next lower unit's remainder out of 1024, truncated to hundredths. For 1.5
  // GB, g is 1 and mg is 512, and 512*100/1024 gives 50, printing "1.50GB". A remainder under 11
  // truncates to 0.
  int hundredths = static_cast<int>(fractionGroup * 100 / 1024);
  // A zero fraction is dropped, so exactly 2 MB prints "2MB", not "2.00MB".
  if (hundredths > 0) sink.Add(u".%02d", hundredths);
  sink.Add(u"%cB", unit);
}

template <class F>
ValueText IntoValueText(F write) {
  ValueText v;
  std::size_t n = write(v.text, kValueTextCapacity);
  // When the text did not fit, the stored length becomes capacity-1, the length of the cut text.
  v.length = n < kValueTextCapacity ? n : kValueTextCapacity - 1;
  return v;
}

}  // namespace

std::size_t FormatTraffic(std::uint64_t bytes, char16_t mode, char16_t* out, std::size_t capacity) {
  // g, mg, kg and bg split the count into its parts, while m and k are totals. For 1,049,600
  // bytes: g=0, mg=1, kg=1, bg=0, m=1, k=1025.
  const std::uint64_t g = bytes / kGiga;
  const std::uint64_t mg = (bytes / kMega) % 1024;
  const std::uint64_t kg = (bytes / kKilo) % 1024;
  const std::uint64_t bg = bytes % 1024;
  const std::uint64_t m = bytes / kMega;
  const std::uint64_t k = bytes / kKilo;

  Sink sink(out, capacity);
  switch (mode) {
    // List modes print each non-zero part followed by a space, so 1,049,600 bytes in 'G' prints
    // "1MB 1KB ".
    case u'G':
      if (g) sink.Add(u"%ldGB ", g);
      if (mg) sink.Add(u"%ldMB ", mg);
      if (kg) sink.Add(u"%ldKB ", kg);
      if (bg) sink.Add(u"%ldB ", bg);
      break;
    case u'M':
      if (m) sink.Add(u"%ldMB ", m);
      if (kg) sink.Add(u"%ldKB ", kg);
      if (bg) sink.Add(u"%ldB ", bg);
      break;
    case u'K':
      if (k) sink.Add(u"%ldKB ", k);
      if (bg) sink.Add(u"%ldB ", bg);
      break;
    case u'B':
      if (bytes) sink.Add(u"%ldB ", bytes);
      break;
    case u'g':
      if (g) AddOneUnit(sink, g, mg, u'G');
      else if (mg) AddOneUnit(sink, m, kg, u'M');
      else if (kg) AddOneUnit(sink, k, bg, u'K');
      else AddOneUnit(sink, bytes, 0, u'B');
      break;
    case u'm':
      if (mg) AddOneUnit(sink, m, kg, u'M');
      else if (kg) AddOneUnit(sink, k, bg, u'K');
      else AddOneUnit(sink, bytes, 0, u'B');
      break;
    case u'k':
      if (kg) AddOneUnit(sink, k, bg, u'K');
      else AddOneUnit(sink, bytes, 0, u'B');
      break;
    case u'b':
      AddOneUnit(sink, bytes, 0, u'B');
      break;
    default:
      // The automatic mode tests the totals m and k rather than the parts. 1,049,600 bytes picks
      // MB with a remainder of kg=1, which truncates to 0 hundredths and prints "1MB".
      if (g) AddOneUnit(sink, g, mg, u'G');
      else if (m) AddOneUnit(sink, m, kg, u'M');
      else if (k) AddOneUnit(sink, k, bg, u'K');
      else AddOneUnit(sink, bytes, 0, u'B');
      break;
  }
  // Only the list modes can print nothing, for zero bytes; AddOneUnit always writes a count.
  if (sink.Length() == 0) sink.Add(u"0B");
  return sink.Length();
}

ValueText FormatTraffic(std::uint64_t bytes, char16_t mode) {
  return IntoValueText([&](char16_t* b, std::size_t c) { return FormatTraffic(bytes, mode, b, c); });
}

std::size_t FormatDuration(std::uint64_t seconds, char16_t mode, char16_t* out, std::size_t capacity) {
  // For 90061 seconds: d=1, h=1, m=1, s=1, totalHours=25 and totalMinutes=1501.
  const std::uint64_t d = seconds / 86400;
  const std::uint64_t h = (seconds / 3600) % 24;
  const std::uint64_t m = (seconds / 60) % 60;
  const std::uint64_t s = seconds % 60;
  const std::uint64_t totalHours = d * 24 + h;
  const std::uint64_t totalMinutes = d * 1440 + h * 60 + m;

  Sink sink(out, capacity);
  switch (mode) {
    case u'H':
      if (totalHours) sink.Add(u"%ld小时 ", totalHours);
      if (m) sink.Add(u"%ld分 ", m);
      if (s) sink.Add(u"%ld秒 ", s);
      break;
    case u'M':
      if (totalMinutes) sink.Add(u"%ld分 ", totalMinutes);
      if (s) sink.Add(u"%ld秒 ", s);
      break;
    case u'S':
      if (seconds) sink.Add(u"%ld秒 ", seconds);
      break;
    case u'd':
      // The day field is printed only when non-zero, so 90061 seconds prints "1:1:01:01" and 3661
      // seconds prints "1:01:01".
      if (d) sink.Add(u"%ld:", d);
      sink.Add(u"%ld:%02ld:%02ld", h, m, s);
      break;
    case u'h':
      // Hours are not wrapped at 24 here, so 90061 seconds prints "25:01:01".
      sink.Add(u"%ld:%02ld:%02ld", totalHours, m, s);
      break;
    case u'm':
      sink.Add(u"%02ld:%02ld", totalMinutes, s);
      break;
    case u's':
      sink.Add(u"%02ld", seconds);
      break;
    default:
      // With 90061 seconds this prints "1天 1小时 1分 1秒 ", skipping any zero field.
      if (d) sink.Add(u"%ld天 ", d);
      if (h) sink.Add(u"%ld小时 ", h);
      if (m) sink.Add(u"%ld分 ", m);
      if (s) sink.Add(u"%ld秒 ", s);
      break;
  }
  // The clock modes always print, so only a word mode given 0 seconds reaches this.
  if (sink.Length() == 0) sink.Add(u"0秒");
  return sink.Length();
}

ValueText FormatDuration(std::uint64_t seconds, char16_t mode) {
  return IntoValueText([&](char16_t* b, std::size_t c) { return FormatDuration(seconds, mode, b, c); });
}

char16_t TrafficModeForUnit(std::u16string_view unitWord) {
  if (unitWord == u"GB") return u'g';
  if (unitWord == u"MB") return u'm';
  if (unitWord == u"KB") return u'k';
  if (unitWord == u"B") return u'b';
  // An empty or unknown word falls back to the automatic single-unit mode 'g'.
  return u'g';
}

char16_t DurationModeForUnit(std::u16string_view unitWord) {
  // FormatDuration has no case for 'D', so "天" prints through its default, day-based word form.
  if (unitWord == u"天") return u'D';
  if (unitWord == u"小时") return u'H';
  if (unitWord == u"分钟") return u'M';
  if (unitWord == u"秒") return u'S';
  return u'H';
}

std::size_t FormatDateTime(const plat::SystemTime& t, std::u16string_view style, char16_t* out,
                           std::size_t capacity) {
  // %2d pads with a space rather than a zero, so 5 past the hour shows as " 5".
  if (style == kLongTimeStyle)
    return plat::FormatInto(out, capacity, u"%d-%2d-%2d %2d:%2d:%2d", t.year, t.month, t.day, t.hour,
                            t.minute, t.second);
  return plat::FormatInto(out, capacity, u"%2d:%2d:%2d", t.hour, t.minute, t.second);
}

ValueText FormatDateTime(const plat::SystemTime& local, std::u16string_view style) {
  return IntoValueText([&](char16_t* b, std::size_t c) { return FormatDateTime(local, style, b, c); });
}

std::size_t FormatDate(const plat::SystemTime& t, std::u16string_view style, char16_t* out,
                       std::size_t capacity) {
  if (style == kLongTimeStyle)
    return plat::FormatInto(out, capacity, u"%d年%2d月%2d日", t.year, t.month, t.day);
  return plat::FormatInto(out, capacity, u"%2d月%2d日", t.month, t.day);
}

ValueText FormatDate(const plat::SystemTime& local, std::u16string_view style) {
  return IntoValueText([&](char16_t* b, std::size_t c) { return FormatDate(local, style, b, c); });
}

std::size_t FormatSpeed(std::uint32_t v, char16_t* out, std::size_t capacity) {
  // Below 1024 the count prints whole; below 1 MiB it prints in kilo with two decimals, so 1536
  // prints "1.50 k/s"; from 1 MiB up it prints in mega.
  if (v < 1024) return plat::FormatInto(out, capacity, u"%d b/s", v);
  if (v < kMega) return plat::FormatInto(out, capacity, u"%.2f k/s", v / 1024.0);
  return plat::FormatInto(out, capacity, u"%.2f m/s", v / 1048576.0);
}

ValueText FormatSpeed(std::uint32_t bytesPerSecond) {
  return IntoValueText([&](char16_t* b, std::size_t c) { return FormatSpeed(bytesPerSecond, b, c); });
}

std::size_t FormatIpAddress(std::uint32_t address, char16_t* out, std::size_t capacity) {
  unsigned char bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = reinterpret_cast<const unsigned char*>(&address)[i];
  return plat::FormatInto(out, capacity, u"%d.%d.%d.%d", int(bytes[0]), int(bytes[1]), int(bytes[2]),
                          int(bytes[3]));
}

ValueText FormatIpAddress(std::uint32_t address) {
  return IntoValueText([&](char16_t* b, std::size_t c) { return FormatIpAddress(address, b, c); });
}

std::size_t FormatPercent(double percent, char16_t* out, std::size_t capacity) {
  // "%%" yields a literal per cent sign: 12.34 prints "12.3%".
  return plat::FormatInto(out, capacity, u"%.1f%%", percent);
}

ValueText FormatPercent(double percent) {
  return IntoValueText([&](char16_t* b, std::size_t c) { return FormatPercent(percent, b, c); });
}

std::size_t FormatMoney(double amount, std::u16string_view unitName, char16_t* out,
                        std::size_t capacity) {
  return plat::FormatInto(out, capacity, u"%.2f%s", amount, unitName);
}

ValueText FormatMoney(double amount, std::u16string_view unitName) {
  return IntoValueText([&](char16_t* b, std::size_t c) { return FormatMoney(amount, unitName, b, c); });
}

std::size_t FormatAmount(std::int32_t amount, std::u16string_view unitName, char16_t* out,
                         std::size_t capacity) {
  return plat::FormatInto(out, capacity, u"%d%s", amount, unitName);
}

ValueText FormatAmount(std::int32_t amount, std::u16string_view unitName) {
  return IntoValueText([&](char16_t* b, std::size_t c) { return FormatAmount(amount, unitName, b, c); });
}
