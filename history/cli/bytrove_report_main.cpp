// bytrove-report: the traffic history of the device root for scripts and
// for the eye. Reads the settings, the plans and the history files only;
// needs no display and no running Bytrove.
#include <cstdio>
#include <string>

#include "history/cli/ReportChartPng.h"
#include "history/cli/ReportDevice.h"
#include "history/cli/ReportOptions.h"
#include "history/cli/ReportQuery.h"
#include "history/cli/ReportWriters.h"
#include "platform/base/Time.h"

namespace {

constexpr int kExitError = 2;

int Fail(const std::string& message) {
  std::fprintf(stderr, "bytrove-report: %s\n", message.c_str());
  return kExitError;
}

}  // namespace

int main(int argc, char** argv) {
  ReportOptions options;
  std::string error;
  if (!ParseReportOptions(argc, argv, options, error)) return Fail(error);
  if (options.help) {
    std::fputs(ReportUsage(), stdout);
    return 0;
  }
  ReportDevice device;
  if (!device.Open(error)) return Fail(error);
  ReportResult result;
  const std::int64_t now = options.hasNow ? options.now : plat::Now();
  if (!BuildReport(device, options, now, result, error)) return Fail(error);

  std::string text;
  switch (options.format) {
    case ReportFormat::kJson: text = ReportJson(result); break;
    case ReportFormat::kCsv: text = ReportCsv(result); break;
    case ReportFormat::kTable: text = ReportTable(result); break;
  }
  if (!options.png.empty() && !WriteReportChartPng(device, options, now, options.png, error)) return Fail(error);
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
    return Fail("cannot write the output");
  if (options.alert) return result.AnyAlarmCrossed() ? 1 : 0;
  return 0;
}
