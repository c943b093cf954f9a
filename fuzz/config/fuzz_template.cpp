// Template expansion on arbitrary user text: placeholders, shorthands and
// line splitting must never read outside the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/DisplayTemplate.h"
#include "platform/base/Text.h"

namespace {

// A fixed source of two connections, "CMNET" up and "WiFi" down, whose figures push the expansion
// to its edges: negative free allowances, remainders past 256, and usage near the double limits.
class FuzzSource : public CTemplateSource {
 public:
  int ConnectionCount() override { return 2; }
  std::u16string ConnectionName(int index) override { return index ? u"WiFi" : u"CMNET"; }
  bool IsConnectionUp(std::u16string_view name) override { return name == u"CMNET"; }
  std::int64_t LastSessionStart(std::u16string_view name) override { return name == u"WiFi" ? 1000 : 0; }
  bool ReadConnection(std::u16string_view name, std::int64_t, TemplateConnection& out) override {
    out.name = std::u16string(name);
    out.active = name == u"CMNET";
    out.current.start = 5000;
    out.current.received = 123456;
    out.current.flowAdjust = 200000;  // more than the traffic: a negative figure
    out.last.start = 1000;
    out.flowUnit = 1024;
    out.timeUnit = 60;
    // Names of 20 units or more fail the read, so the expansion also runs its failed-read path.
    return name.size() < 20;
  }
  bool ReadPlan(std::u16string_view name, std::int64_t, TariffPlan& plan, PlanUsage& usage) override {
    // Negative for names shorter than three units.
    plan.FreeFlow = static_cast<std::int32_t>(name.size()) - 3;
    plan.FreeFlowR = 259 + static_cast<int>(name.size() % 3);
    plan.FreeOnline = -7;
    plan.FreeOnlineR = 516;
    plan.CountDay = static_cast<std::int32_t>(name.size());
    // Extremes of both signs test number formatting far beyond any real traffic.
    usage.received = 1e300;
    usage.sent = -1e300;
    usage.cost = 1.5;
    // An empty name fails, so the expansion also meets a plan that cannot be read.
    return !name.empty();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string text = plat::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));
  FuzzSource source;
  // A fixed moment keeps each input's run repeatable.
  ExpandTemplate(text, source, 1700000000);
  return 0;
}
