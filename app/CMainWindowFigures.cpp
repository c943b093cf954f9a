#include "app/CMainWindowFigures.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/base/Format.h"
#include "platform/base/Text.h"
#include "tariff/PlanStore.h"

namespace figures {

namespace {

constexpr char16_t kConnection[] = u"连接";
constexpr char16_t kPlan[] = u"资费";
// The bar moves only for a change beyond this many percent; shares are
// printed to one decimal, so one step of the print is no change (the
// tolerance keeps 42.1 - 42.0 from counting as more than 0.1).
constexpr double kBarStep = 0.1 + 1e-9;
constexpr unsigned kOverColour = 255;  // red

std::u16string Token(std::u16string_view kind, std::u16string_view name, std::u16string_view field) {
  return plat::Format(u"<%s_%s_%s>", kind, name, field);
}

// The number an expanded share starts with; 0 when it starts with none.
double ShareValue(std::u16string_view share) {
  std::string text;
  for (char16_t c : share) {
    if (c > 0x7F) break;
    text.push_back(static_cast<char>(c));
  }
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace

std::u16string SessionFigures(std::u16string_view n) {
  return plat::Format(u"<%s_%s_%s>\n<%s_%s_%s>\n<%s_%s_%s>\n<%s_%s_%s>\n<%s_%s_%s>", kConnection, n, u"当前流量",
                      kConnection, n, u"发送", kConnection, n, u"接收", kConnection, n, u"当前时长", kConnection,
                      n, u"速度");
}

std::u16string IdleSessionFigures() { return u"\n\n\n\n尚未连接"; }

std::u16string AddressLine(std::u16string_view n, bool spaced) {
  return plat::Format(spaced ? u"IP地址： <%s_%s_%s>" : u"IP地址：<%s_%s_%s>", kConnection, n, u"IP地址");
}

std::u16string IdleAddressLine() { return u"IP地址： -"; }

std::u16string TodayFigures(std::u16string_view n) {
  return Token(kConnection, n, u"当日流量") + u"\n" + Token(kConnection, n, u"当日时长");
}

std::u16string MonthFigures(std::u16string_view n) {
  return Token(kConnection, n, u"当月流量") + u"\n" + Token(kConnection, n, u"当月时长");
}

std::u16string PlanMonthFigures(const TariffPlan& plan) {
  std::u16string_view p = PlanText(plan.name);
  if (plan.FreeFlow != 0)
    return plat::Format(u"当月流量：<%s_%s_%s> / <%s_%s_%s>\n当月时长：<%s_%s_%s_%s>", kPlan, p, u"当月流量", kPlan, p,
                        u"包月流量", kPlan, p, u"当月时长", u"小时");
  if (plan.FreeOnline != 0)
    return plat::Format(u"当月流量：<%s_%s_%s>\n当月时长：<%s_%s_%s> / <%s_%s_%s>", kPlan, p, u"当月流量", kPlan, p,
                        u"当月时长", kPlan, p, u"包月时长");
  return plat::Format(u"当月流量：<%s_%s_%s>\n当月时长：<%s_%s_%s>", kPlan, p, u"当月流量", kPlan, p, u"当月时长");
}

std::u16string PlanUsage(std::u16string_view p) { return Token(kPlan, p, u"使用比例"); }

std::u16string PlanCost(std::u16string_view p) {
  return plat::Format(u"当月费用：<%s_%s_%s>\n下一结算日：<%s_%s_%s>", kPlan, p, u"当月费用", kPlan, p, u"下一结算日");
}

std::u16string PlanForecast(std::u16string_view p) {
  // Two lines, so that the connection list below keeps its rows on the
  // small screen.
  return plat::Format(u"预计本月：<%s_%s_%s>  <%s_%s_%s>\n每日可用：<%s_%s_%s>", kPlan, p, u"预计本月流量", kPlan, p,
                      u"预计本月费用", kPlan, p, u"每日可用");
}

std::u16string SessionLine(std::u16string_view n) { return plat::Format(u"连接：%s", n); }

std::optional<UsageBar> UsageBarUpdate(std::u16string_view share, double currentPos,
                                       std::u16string_view currentLabel) {
  if (share.empty()) return UsageBar{0, kNoAllowance};
  double v = ShareValue(share);
  if (std::fabs(v - currentPos) <= kBarStep && currentLabel != kNoAllowance) return std::nullopt;
  return UsageBar{v, std::u16string(share)};
}

unsigned UsageBarTextColour(std::u16string_view share) {
  return !share.empty() && ShareValue(share) > 100 ? kOverColour : 0;
}

}  // namespace figures
