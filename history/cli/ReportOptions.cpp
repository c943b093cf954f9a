/*
 * Turns the bytrove-report command line into a ReportOptions and supplies the help text.
 * ParseReportOptions walks argv once from index 1. Each argument is tried against the view flags
 * first, through ViewFlag, then against the format, subject, range and other options, and an
 * option that takes a value consumes the next argument. Dates for --from, --to and --now go
 * through ParseReportTime, which reads a local date or date-time and converts it with LocalToTime.
 * After the loop the subject options are checked against each other, and a plan given with no view
 * flag gets the plan view.
 */
#include "history/cli/ReportOptions.h"

#include <cstdio>
#include <cstring>

#include "platform/base/Text.h"
#include "platform/base/Time.h"

namespace {

// Sets view and returns true only for one of the view flags; otherwise view is left untouched and
// false lets the caller try the other options.
bool ViewFlag(const std::string& arg, ReportView& view) {
  if (arg == "-s" || arg == "--sessions") view = ReportView::kSessions;
  else if (arg == "-d" || arg == "--days") view = ReportView::kDays;
  else if (arg == "-m" || arg == "--months") view = ReportView::kMonths;
  else if (arg == "--compare") view = ReportView::kCompare;
  else return false;
  return true;
}

}  // namespace

bool ParseReportTime(const std::string& text, bool endOfDay, std::int64_t& out) {
  plat::SystemTime st;
  int used = 0;
  char sep = 0;
  // %n records how many characters the date took, which tells a bare date from one followed by a
  // time; a ten-character YYYY-MM-DD sets used to 10, equal to the text size.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &st.year, &st.month, &st.day, &used) != 3) return false;
  const bool dateOnly = static_cast<std::size_t>(used) == text.size();
  if (!dateOnly) {
    int more = 0;
    // Seconds are optional, so they are zeroed before the second scan, which may stop after the
    // minutes.
    st.second = 0;
    // Each %n overwrites more, so it ends up covering whatever matched: " 10:30:15" gives got 4
    // and more 9, while "T10:30" gives got 3 and more 6. %n is not counted in got.
    const int got = std::sscanf(text.c_str() + used, "%c%2d:%2d%n:%2d%n", &sep, &st.hour, &st.minute, &more,
                                &st.second, &more);
    // Fails on fewer than separator, hour and minute, on a separator other than space or T, and on
    // any trailing text, because used + more must reach the end of the string.
    if (got < 3 || (sep != ' ' && sep != 'T') || static_cast<std::size_t>(used + more) != text.size())
      return false;
  } else if (endOfDay) {
    // A bare date used as a range end stands for its last second, so --to includes the whole day.
    st.hour = 23;
    st.minute = 59;
    st.second = 59;
  }
  // DaysInMonth supplies the month's real length, so a 31st in a 30-day month fails here; negative
  // fields fail as well.
  if (st.month < 1 || st.month > 12 || st.day < 1 || st.day > plat::DaysInMonth(st.year, st.month) ||
      st.hour > 23 || st.minute > 59 || st.second > 59 || st.hour < 0 || st.minute < 0 || st.second < 0)
    return false;
  out = plat::LocalToTime(st);
  // A result of -1 from the conversion counts as a failed parse.
  return out != -1;
}

bool ParseReportOptions(int argc, char** argv, ReportOptions& o, std::string& error) {
  bool viewSet = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument as the option's value and moves i past it. With no argument left it
    // sets the error and returns false, which each caller passes straight on.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = "option " + arg + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    ReportView view;
    std::string text;
    if (ViewFlag(arg, view)) {
      // Repeating the same view flag is accepted; only two different flags conflict. For example,
      // -d -d passes but -d -m fails.
      if (viewSet && o.view != view) {
        error = "choose one of -s, -d, -m and --compare";
        return false;
      }
      o.view = view;
      viewSet = true;
    } else if (arg == "-h" || arg == "--help") {
      o.help = true;
    } else if (arg == "--json") {
      o.format = ReportFormat::kJson;
    } else if (arg == "--csv") {
      o.format = ReportFormat::kCsv;
    } else if (arg == "--alert") {
      o.alert = true;
    } else if (arg == "-c" || arg == "-i" || arg == "--connection") {
      if (!value(text)) return false;
      o.connection = plat::Utf8ToWide(text);
    } else if (arg == "-p" || arg == "--plan") {
      if (!value(text)) return false;
      o.plan = plat::Utf8ToWide(text);
    } else if (arg == "--from" || arg == "--to") {
      if (!value(text)) return false;
      const bool isFrom = arg == "--from";
      // --to is parsed with endOfDay set, so a bare date reaches 23:59:59 of that day; --from is
      // parsed without it.
      if (!ParseReportTime(text, !isFrom, isFrom ? o.from : o.to)) {
        error = "not a date: \"" + text + "\" (YYYY-MM-DD or \"YYYY-MM-DD HH:MM[:SS]\")";
        return false;
      }
      (isFrom ? o.hasFrom : o.hasTo) = true;
    } else if (arg == "--now") {
      if (!value(text)) return false;
      // --now never gets the end-of-day shift.
      if (!ParseReportTime(text, false, o.now)) {
        error = "not a date: \"" + text + "\" (YYYY-MM-DD or \"YYYY-MM-DD HH:MM[:SS]\")";
        return false;
      }
      o.hasNow = true;
    } else if (arg == "--png") {
      // The chart path is kept in UTF-8 as given, unlike the connection and plan names, which
      // become UTF-16.
      if (!value(o.png)) return false;
    } else {
      error = "unknown option " + arg + " (see --help)";
      return false;
    }
  }
  // This check runs after the loop, so the order of -c and --plan on the line does not matter.
  if (!o.connection.empty() && !o.plan.empty()) {
    error = "give either a connection (-c) or a plan (--plan), not both";
    return false;
  }
  // Only a plan given without any view flag becomes the plan view; an explicit view such as
  // --compare or -d is kept.
  if (!viewSet && !o.plan.empty()) o.view = ReportView::kPlan;
  return true;
}

const char* ReportUsage() {
  return "usage: bytrove-report [SUBJECT] [VIEW] [RANGE] [FORMAT] [--alert] [--png FILE]\n"
         "Prints the traffic history that Bytrove recorded on the device root\n"
         "($BYTROVE_DEVICE_ROOT); reads the files only, needs no display.\n"
         "\n"
         "subject (default: every connection)\n"
         "  -c, -i, --connection NAME  one connection\n"
         "  -p, --plan NAME            a tariff plan: its connections together;\n"
         "                             alone, the current period's usage, remainder,\n"
         "                             cost and forecast\n"
         "view (default: today and this billing period per connection, and each\n"
         "plan's period)\n"
         "  -s, --sessions   one row per session (default range: this billing period)\n"
         "  -d, --days       one row per day (default range: the whole history)\n"
         "  -m, --months     one row per billing period, by the settlement day\n"
         "  --compare        this period's usage priced under every plan\n"
         "range (local time, both ends included)\n"
         "  --from DATE, --to DATE   YYYY-MM-DD or \"YYYY-MM-DD HH:MM[:SS]\"\n"
         "format (default: an aligned table)\n"
         "  --json           JSON, schema version 1 (see bytrove-report(1))\n"
         "  --csv            CSV (RFC 4180, UTF-8)\n"
         "other\n"
         "  --alert          exit 1 when a plan's allowance or alarm, or the alarm of\n"
         "                   the settings, is reached this period; 0 otherwise\n"
         "  --png FILE       also draw the days (or with -m the periods) as a chart\n"
         "  --now DATE       report as if it were DATE (default: now)\n"
         "  -h, --help       this text\n"
         "exit status: 0 done, 1 an alarm was reached (--alert), 2 an error\n";
}
