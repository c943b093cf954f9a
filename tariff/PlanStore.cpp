#include "tariff/PlanStore.h"

#include <algorithm>
#include <limits>

#include "config/CXmlStore.h"
#include "config/DamagedFiles.h"
#include "platform/base/Format.h"
#include "platform/base/Text.h"

namespace {

using Index = CXmlStore::Index;

struct NumericField {
  std::u16string_view element;
  std::int32_t TariffPlan::*member;
};

// The values before the "Connection" elements, in file order.
constexpr NumericField kAllowanceFields[] = {
    {u"FreeFlow", &TariffPlan::FreeFlow},     {u"FreeFlowR", &TariffPlan::FreeFlowR},
    {u"FreeOnline", &TariffPlan::FreeOnline}, {u"FreeOnlineR", &TariffPlan::FreeOnlineR},
    {u"FreeMoney", &TariffPlan::FreeMoney},   {u"FreeMoneyR", &TariffPlan::FreeMoneyR},
};

// The values after them, in file order.
constexpr NumericField kChargeFields[] = {
    {u"CountDay", &TariffPlan::CountDay},
    {u"OverBy", &TariffPlan::OverBy},
    {u"OverFlow", &TariffPlan::OverFlow},
    {u"OverFlowR", &TariffPlan::OverFlowR},
    {u"OverFlowCost", &TariffPlan::OverFlowCost},
    {u"OverFlowCostR", &TariffPlan::OverFlowCostR},
    {u"OverOnline", &TariffPlan::OverOnline},
    {u"OverOnlineR", &TariffPlan::OverOnlineR},
    {u"OverOnlineCost", &TariffPlan::OverOnlineCost},
    {u"OverOnlineCostR", &TariffPlan::OverOnlineCostR},
    {u"AlermFlow", &TariffPlan::AlermFlow},
    {u"AlermOnline", &TariffPlan::AlermOnline},
};

constexpr std::u16string_view kFileName = u"profile.xml";

// Decimal text to a number the way the C runtime's string-to-integer call
// reads it: leading blanks, a sign, digits up to the first other character;
// text that is no number reads as 0. Clamped to 32 bits.
std::int64_t ParseDecimal(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n'))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  std::int64_t v = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    v = v * 10 + (text[i] - u'0');
    if (v > std::numeric_limits<std::uint32_t>::max()) v = std::numeric_limits<std::uint32_t>::max();
  }
  return negative ? -v : v;
}

std::int32_t ToInt32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

std::u16string Decimal(std::int64_t v) { return plat::Format(u"%ld", v); }

// Loads the file and finds the root "profiles"; the root becomes current.
bool LoadRoot(CXmlStore& xml, const std::u16string& path, Index& root) {
  if (!xml.LoadFile(path) || !xml.FindSibling(u"profiles")) return false;
  root = xml.CurrentPos();
  return true;
}

// Text of the named child of `element` (whose parent is `parent`); false
// when there is no such child.
bool ChildValue(CXmlStore& xml, Index parent, Index element, std::u16string_view name,
                std::u16string& text) {
  xml.SetPositions(parent, element, 0);
  if (!xml.FindChild(name)) return false;
  text = xml.ChildText();
  return true;
}

// Adds (or changes) the root's "count" by delta.
void AdjustCount(CXmlStore& xml, Index root, int delta) {
  xml.SetPositions(0, root, 0);
  if (xml.FindChild(u"count")) xml.SetChildText(ToInt32(ParseDecimal(xml.ChildText()) + delta));
}

void ReadProfile(CXmlStore& xml, Index root, Index profile, TariffPlan& plan) {
  std::u16string text;
  auto number = [&](std::u16string_view name) -> std::int64_t {
    return ChildValue(xml, root, profile, name, text) ? ParseDecimal(text) : 0;
  };
  plan.id = static_cast<std::uint32_t>(std::max<std::int64_t>(0, number(u"id")));
  if (ChildValue(xml, root, profile, u"name", text)) SetPlanText(plan.name, text);
  for (const auto& f : kAllowanceFields) plan.*f.member = ToInt32(number(f.element));
  xml.SetPositions(root, profile, 0);
  // Further "Connection" elements beyond the slots are ignored.
  for (int slot = 0; slot < kPlanConnectionSlots && xml.FindChild(u"Connection"); ++slot)
    SetPlanText(plan.Connection[slot], xml.ChildText());
  for (const auto& f : kChargeFields) plan.*f.member = ToInt32(number(f.element));
}

// Appends one "profile" holding every value of the plan, in file order.
void AppendProfile(CXmlStore& xml, Index root, const TariffPlan& plan) {
  xml.SetPositions(0, root, 0);
  xml.AppendElement(u"profile", {}, CXmlStore::kAsChild);
  const Index profile = xml.ChildPos();
  xml.SetPositions(root, profile, 0);
  auto add = [&](std::u16string_view name, std::u16string_view value) {
    xml.AppendElement(name, value, CXmlStore::kAsChild);
  };
  add(u"id", Decimal(plan.id));
  add(u"name", PlanText(plan.name));
  for (const auto& f : kAllowanceFields) add(f.element, Decimal(plan.*f.member));
  for (const auto& slot : plan.Connection)
    if (!PlanText(slot).empty()) add(u"Connection", PlanText(slot));
  for (const auto& f : kChargeFields) add(f.element, Decimal(plan.*f.member));
}

// Sets the values of an existing "profile" in place. A missing element is
// added after the one handled last, and the "Connection" elements are
// rewritten right after "FreeMoneyR".
void RewriteProfile(CXmlStore& xml, Index root, Index profile, const TariffPlan& plan) {
  Index last = 0;
  xml.SetPositions(root, profile, 0);
  if (xml.FindChild(u"id")) last = xml.ChildPos();
  auto set = [&](std::u16string_view name, std::u16string_view value) {
    xml.SetPositions(root, profile, 0);
    if (xml.FindChild(name)) {
      xml.SetChildText(value);
      last = xml.ChildPos();
      return;
    }
    xml.SetPositions(profile, last, 0);  // no current: last child of the profile
    xml.AppendElement(name, value);
    last = xml.CurrentPos();
  };
  set(u"name", PlanText(plan.name));
  for (const auto& f : kAllowanceFields) set(f.element, Decimal(plan.*f.member));
  for (const auto& f : kChargeFields) set(f.element, Decimal(plan.*f.member));

  xml.SetPositions(profile, 0, 0);
  while (xml.FindSibling(u"Connection")) xml.RemoveElement();
  xml.SetPositions(profile, 0, 0);
  if (!xml.FindSibling(u"FreeMoneyR")) return;
  for (const auto& slot : plan.Connection)
    if (!PlanText(slot).empty()) xml.AppendElement(u"Connection", PlanText(slot));
}

}  // namespace

std::u16string_view PlanText(const char16_t (&field)[kPlanTextCapacity]) {
  std::size_t n = 0;
  while (n < kPlanTextCapacity - 1 && field[n]) ++n;
  return std::u16string_view(field, n);
}

void SetPlanText(char16_t (&field)[kPlanTextCapacity], std::u16string_view text) {
  const std::size_t n = std::min<std::size_t>(text.size(), kPlanTextCapacity - 1);
  std::copy_n(text.data(), n, field);
  std::fill(field + n, field + kPlanTextCapacity, u'\0');
}

void PlanStore::Open(std::u16string_view programDirectory) {
  path_.assign(programDirectory);
  path_ += kFileName;
  Load();
}

void PlanStore::Load() {
  plans_.clear();
  CXmlStore xml;
  const XmlFileState state = LoadXmlFile(xml, path_, u"profiles");
  if (state == XmlFileState::Stuck) return;  // never written over
  Index root = 0;
  xml.SetPositions(0, 0, 0);
  if (state != XmlFileState::Read || !xml.FindSibling(u"profiles")) {
    // A first run, or a damaged file kept aside: an empty store.
    CXmlStore fresh;
    fresh.AppendElement(u"profiles");
    fresh.AppendElement(u"count", u"0", CXmlStore::kAsChild);
    fresh.AppendElement(u"default", u"0", CXmlStore::kAsChild);
    fresh.SaveFile(path_);
    return;
  }
  root = xml.CurrentPos();
  std::u16string text;
  if (ChildValue(xml, 0, root, u"default", text))
    defaultId_ = static_cast<std::uint32_t>(std::max<std::int64_t>(0, ParseDecimal(text)));
  xml.SetPositions(0, root, 0);
  while (xml.FindChild(u"profile")) {
    const Index profile = xml.ChildPos();
    TariffPlan plan;
    ReadProfile(xml, root, profile, plan);
    plans_.push_back(plan);
    xml.SetPositions(0, root, profile);
  }
}

TariffPlan PlanStore::GetByIndex(int index) const {
  if (index < 0 || index >= Count()) return TariffPlan();
  return plans_[index];
}

TariffPlan PlanStore::GetByName(std::u16string_view name) const {
  for (const auto& p : plans_)
    if (PlanText(p.name) == name) return p;
  return TariffPlan();
}

int PlanStore::FindLastNoCase(std::u16string_view name) const {
  for (int i = Count() - 1; i >= 0; --i)
    if (plat::EqualsNoCase(PlanText(plans_[i].name), name)) return i;
  return -1;
}

bool PlanStore::NameTaken(std::u16string_view name) const {
  return std::any_of(plans_.begin(), plans_.end(), [&](const TariffPlan& p) { return PlanText(p.name) == name; });
}

int PlanStore::Add(const TariffPlan& plan) {
  const std::u16string_view name = PlanText(plan.name);
  if (name.empty() || NameTaken(name)) return 0;
  std::uint32_t largest = 0;
  for (const auto& p : plans_) largest = std::max(largest, p.id);
  if (largest == std::numeric_limits<std::uint32_t>::max()) return 0;

  CXmlStore xml;
  Index root = 0;
  if (!LoadRoot(xml, path_, root)) return 0;
  TariffPlan added = plan;
  added.id = largest + 1;
  AdjustCount(xml, root, +1);
  AppendProfile(xml, root, added);
  if (!xml.SaveFile(path_)) return 0;
  plans_.push_back(added);
  return 1;
}

int PlanStore::Update(int index, const TariffPlan& plan) {
  if (index < 0 || index >= Count()) return 0;
  const std::u16string_view name = PlanText(plan.name);
  if (name.empty()) return 0;
  if (name != PlanText(plans_[index].name) && NameTaken(name)) return 0;

  CXmlStore xml;
  Index root = 0;
  if (!LoadRoot(xml, path_, root)) return 0;
  xml.SetPositions(0, root, 0);
  for (int i = 0; i <= index; ++i)
    if (!xml.FindChild(u"profile")) return 0;
  RewriteProfile(xml, root, xml.ChildPos(), plan);
  if (!xml.SaveFile(path_)) return 0;
  const std::uint32_t id = plans_[index].id;
  plans_[index] = plan;
  plans_[index].id = id;
  return 1;
}

int PlanStore::Delete(int index) {
  if (index < 0 || index >= Count()) return 0;
  const std::u16string_view name = PlanText(plans_[index].name);

  CXmlStore xml;
  Index root = 0;
  if (!LoadRoot(xml, path_, root)) return 0;
  // Names may differ only in letter case, so an element with exactly the
  // plan's name wins over an earlier one that matches only ignoring case;
  // otherwise deleting "plan" could remove the element of "Plan".
  Index exact = 0, folded = 0;
  std::u16string text;
  xml.SetPositions(0, root, 0);
  while (!exact && xml.FindChild(u"profile")) {
    const Index profile = xml.ChildPos();
    if (!ChildValue(xml, root, profile, u"name", text)) {
      if (folded) break;  // the visit would have stopped at that match
      return 0;
    }
    if (text == name) exact = profile;
    else if (!folded && plat::EqualsNoCase(text, name)) folded = profile;
    xml.SetPositions(0, root, profile);
  }
  if (const Index target = exact ? exact : folded) {
    xml.SetPositions(root, target, 0);
    xml.RemoveElement();
    AdjustCount(xml, root, -1);
    if (!xml.SaveFile(path_)) return 0;
  }
  plans_.erase(plans_.begin() + index);
  return 1;
}

int PlanStore::SettlementDayOf(std::u16string_view connection) const {
  for (const auto& p : plans_)
    for (const auto& slot : p.Connection)
      if (!PlanText(slot).empty() && plat::EqualsNoCase(PlanText(slot), connection)) return p.CountDay;
  return 1;
}
