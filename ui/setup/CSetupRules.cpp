/*
 * Holds the window-free rules behind the settings pages: row captions for main-window items,
 * pruning of items whose connection or plan is gone, merging newly chosen items, building Today
 * templates, and converting edit-box text to record values. None of these touch a window, so the
 * pages call them on their lists and strings directly.
 */
#include "ui/setup/CSetupRules.h"

#include <algorithm>
#include <cstdlib>

#include "platform/base/Format.h"
#include "platform/base/Text.h"

std::u16string ShowItemText(const MainShowItem& item) {
  switch (item.type) {
    case kShowConnection:
      return plat::Format(u"连接：%s", item.name);
    case kShowPlan:
      return plat::Format(u"资费：%s", item.name);
    default:
      return plat::Format(u"%s", item.name);
  }
}

// remove_if keeps the surviving items in their original order.
int DropStaleItems(MainShowList& items, const std::function<bool(const MainShowItem&)>& exists) {
  auto stale = [&](const MainShowItem& item) {
    return (item.type == kShowConnection || item.type == kShowPlan) && !exists(item);
  };
  auto end = std::remove_if(items.begin(), items.end(), stale);
  // The removed items sit between `end` and the vector's end, so their count is this distance.
  int removed = static_cast<int>(items.end() - end);
  items.erase(end, items.end());
  return removed;
}

// Each candidate is checked against the list as it grows, so a candidate that appears twice in
// `chosen` is appended only once.
int AppendNewItems(MainShowList& items, const MainShowList& chosen) {
  int added = 0;
  for (const MainShowItem& c : chosen) {
    bool held = std::any_of(items.begin(), items.end(),
                            [&](const MainShowItem& i) { return i.type == c.type && i.id == c.id; });
    if (held) continue;
    items.push_back(c);
    ++added;
  }
  return added;
}

// The templates are built whole: a name never cuts a placeholder short.
TodayItem TodayItemFor(const MainShowItem& chosen) {
  TodayItem t;
  const std::u16string& n = chosen.name;
  switch (chosen.type) {
    case kShowConnection:
      t.name = plat::Format(u"连接：%s", n);
      t.connected = plat::Format(u"<连接_%s_名称> <连接_%s_当前流量> 月 <连接_%s_当月流量>", n, n, n);
      t.disconnect = plat::Format(u"<连接_%s_名称> 日 <连接_%s_当日流量> 月 <连接_%s_当月流量>", n, n, n);
      break;
    case kShowPlan:
      t.name = plat::Format(u"资费：%s", n);
      t.connected =
          plat::Format(u"<资费_%s_名称> <资费_%s_当月流量>/<资费_%s_包月流量> <资费_%s_使用比例>", n, n, n, n);
      // A plan shows the same text whether or not a connection is up.
      t.disconnect = t.connected;
      break;
    // The active kind and every unknown kind get the fixed active-connection item; the chosen name
    // is not used.
    default: {
      const std::u16string a = u"活动连接", l = u"上次连接";
      t.name = u"活动连接";
      t.connected = plat::Format(
          u"<%s_名称> <%s_当前流量> 月 <%s_当月流量>\n发送 <%s_发送> 接收 <%s_接收>\nIP地址 <%s_IP地址> 速度 <%s_速度>", a,
          a, a, a, a, a, a);
      t.disconnect = plat::Format(u"<%s_名称> 日 <%s_当日流量> 月 <%s_当月流量>", l, l, l);
      break;
    }
  }
  return t;
}

namespace {
// Also treats the ideographic space (U+3000) as white space.
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' || c == 0x3000; }
}  // namespace

// Text made only of white space gives an empty string.
std::u16string TrimSpace(std::u16string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && IsSpace(text[b])) ++b;
  while (e > b && IsSpace(text[e - 1])) --e;
  return std::u16string(text.substr(b, e - b));
}

// A CR is put before every LF, even one already preceded by CR, so "\r\n" becomes "\r\r\n".
std::u16string ToCrLf(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c == u'\n') out += u'\r';
    out += c;
  }
  return out;
}

// Only a CR directly followed by LF is dropped; a lone CR is kept. For example "a\r\nb\r" becomes
// "a\nb\r".
std::u16string FromCrLf(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    out += text[i];
  }
  return out;
}

// For example, "  C:\Data " is trimmed to "C:\Data" and then becomes "C:\Data\" (8 characters),
// which must leave room for the terminator in the record's field. `dir` is written only on
// success.
bool WorkDirFromEdit(std::u16string_view text, std::u16string& dir) {
  std::u16string d = TrimSpace(text);
  if (d.empty()) return false;
  if (d.back() != u'\\') d += u'\\';
  if (d.size() > kWorkDirCapacity - 1) return false;
  dir = std::move(d);
  return true;
}

std::u16string CheckAlarmField(bool on, std::u16string_view number, const char16_t* refusal,
                               std::int32_t& alarmOn, std::int32_t& threshold) {
  if (on) {
    const std::u16string text(number);
    const long value = std::strtol(plat::WideToUtf8(text).c_str(), nullptr, 10);
    // The round trip rejects anything strtol reads differently from what was typed. "007", "+5", "
    // 5", "5x" and the empty string all fail, as do zero, negatives and values above 2147483647.
    if (value <= 0 || value > 0x7FFFFFFF || plat::Format(u"%ld", value) != text) return refusal;
    threshold = static_cast<std::int32_t>(value);
  }
  // On refusal this is not reached, so both alarmOn and threshold keep their old values.
  alarmOn = on ? 1 : 0;
  return {};
}
