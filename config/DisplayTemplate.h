// Display templates: free text with placeholders in angle brackets, such as
// "<连接_CMNET_当月流量_MB>", expanded to live figures of a connection or a
// tariff plan. A placeholder holds up to four parts joined by "_": kind
// ("连接", "资费", or the shorthands "活动连接" and "上次连接", which stand
// for kind and name), name, field, and an optional unit or style word.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "history/HistoryRecord.h"
#include "tariff/PlanUsage.h"
#include "tariff/TariffPlan.h"

class CDataCenter;

// What one look-up of a connection yields.
struct TemplateConnection {
  std::u16string name;  // as the statistics table spells it
  bool active = false;
  HistoryRecord current;  // the whole open session, while active
  HistoryRecord inTotals;  // of it, what committed records (and so today's and the month's totals) hold already
  std::uint32_t ipAddress = 0;
  std::uint32_t lastDelta = 0;
  HistoryRecord last;   // the last finished session, while idle
  HistoryRecord today;  // closed sessions of today
  HistoryRecord month;  // closed sessions of the billing month
  std::uint32_t flowUnit = 0;  // rounding units; 0 when rounding is off
  std::uint32_t timeUnit = 0;
};

// Where expansion takes its figures from: the model, or a test's stand-in.
class CTemplateSource {
 public:
  virtual ~CTemplateSource() = default;
  // The statistics table in its order.
  virtual int ConnectionCount() = 0;
  virtual std::u16string ConnectionName(int index) = 0;
  virtual bool IsConnectionUp(std::u16string_view name) = 0;
  // Start of the connection's most recent finished session; 0 for none.
  virtual std::int64_t LastSessionStart(std::u16string_view name) = 0;
  // Everything a connection's placeholders show, read in one hold of the
  // model; false for a connection the table does not know.
  virtual bool ReadConnection(std::u16string_view name, std::int64_t now, TemplateConnection& out) = 0;
  // The plan of that name (letter case ignored, the last match) evaluated
  // for the period holding `now`; false when no plan has the name.
  virtual bool ReadPlan(std::u16string_view name, std::int64_t now, TariffPlan& plan, PlanUsage& usage) = 0;
  // The plans' names, so that a plan's name may hold "_"; none by default.
  virtual std::vector<std::u16string> PlanNames() { return {}; }
};

// Expands a template against a source as of the moment `now`.
std::u16string ExpandTemplate(std::u16string_view text, CTemplateSource& source, std::int64_t now);

// Expands a template against the model, now.
std::u16string Expand(std::u16string_view text, CDataCenter& model);
