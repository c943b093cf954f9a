// Reading a report's sessions from the history files: one connection's,
// a plan's merged across its connections, pages beyond the first, and the
// settlement day of each subject.
#include "history/CReportSource.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/history/ReportFixture.h"

using namespace reporttest;

namespace {

// Builds on ReportFixture, whose model_, Commit, AddPlan, Rec and Local come from the reporttest
// helpers; each Read makes a fresh CReportSource over the model.
class ReportSourceTest : public ReportFixture {
 protected:
  // (start, slot) of what a read returns.
  std::vector<std::pair<std::int64_t, int>> Read(int kind, const std::u16string& name, std::int64_t start,
                                                 std::int64_t end) {
    CReportSource source(model_.get());
    std::vector<std::pair<std::int64_t, int>> out;
    // Only each entry's record start and slot are kept; slotNames_ is passed to the read and
    // checked by the tests afterwards.
    for (const auto& e : source.Read(kind, name, start, end, slotNames_)) out.emplace_back(e.record.start, e.slot);
    return out;
  }
  std::vector<std::u16string> slotNames_;
};

TEST_F(ReportSourceTest, AConnectionsSessionsInTheRangeBothEndsIncluded) {
  for (int h : {9, 10, 12, 14, 15}) Commit(u"cmnet", Rec(Local(2024, 5, 3, h), 1, 1, 1));
  // Sessions at 9, 10, 12, 14 and 15 o'clock; the range 10 to 14 keeps exactly those at 10, 12 and
  // 14, so both ends count as inside.
  const auto got = Read(1, u"cmnet", Local(2024, 5, 3, 10), Local(2024, 5, 3, 14));
  const std::vector<std::pair<std::int64_t, int>> want = {
      {Local(2024, 5, 3, 10), 0}, {Local(2024, 5, 3, 12), 0}, {Local(2024, 5, 3, 14), 0}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(slotNames_, std::vector<std::u16string>{u"cmnet"});
  // An end before the start holds nothing.
  EXPECT_TRUE(Read(1, u"cmnet", Local(2024, 5, 3, 14), Local(2024, 5, 3, 10)).empty());
}

TEST_F(ReportSourceTest, APlansConnectionsAreInterleavedByStartEarlierSlotFirstOnTies) {
  // Kind 2 reads a plan: its connections take slots in the plan's order, cmwap slot 0 and cmnet
  // slot 1, whatever order the sessions were committed in.
  AddPlan(u"套餐", {u"cmwap", u"cmnet"}, 1);
  Commit(u"cmnet", Rec(Local(2024, 5, 3, 10), 1, 1, 1));
  Commit(u"cmnet", Rec(Local(2024, 5, 3, 12), 1, 1, 1));
  Commit(u"cmwap", Rec(Local(2024, 5, 3, 11), 1, 1, 1));
  Commit(u"cmwap", Rec(Local(2024, 5, 3, 12), 1, 1, 1));
  const auto got = Read(2, u"套餐", Local(2024, 5, 1), Local(2024, 6, 1));
  // Merged by start time; the two sessions at 12:00 tie and the one from slot 0 comes first.
  const std::vector<std::pair<std::int64_t, int>> want = {{Local(2024, 5, 3, 10), 1},
                                                          {Local(2024, 5, 3, 11), 0},
                                                          {Local(2024, 5, 3, 12), 0},
                                                          {Local(2024, 5, 3, 12), 1}};
  EXPECT_EQ(got, want);
  ASSERT_GE(slotNames_.size(), 2u);
  EXPECT_EQ(slotNames_[0], u"cmwap");
  EXPECT_EQ(slotNames_[1], u"cmnet");
}

TEST_F(ReportSourceTest, AConnectionNamedTwiceInAPlanCountsOnce) {
  // The plan names cmnet twice in different case, and the one committed session must come back
  // once, not twice.
  AddPlan(u"套餐", {u"cmnet", u"CMNET"}, 1);
  Commit(u"cmnet", Rec(Local(2024, 5, 3, 10), 1, 1, 1));
  EXPECT_EQ(Read(2, u"套餐", Local(2024, 5, 1), Local(2024, 6, 1)).size(), 1u);
}

TEST_F(ReportSourceTest, ReadsOnPastTheFirstPage) {
  const std::int64_t base = Local(2024, 5, 1);
  // 250 sessions a minute apart; minute 10 to minute 239 inclusive holds 230 of them, so the read
  // has to continue past a first page and stop at the end bound.
  for (int i = 0; i < 250; ++i) Commit(u"cmnet", Rec(base + i * 60, 1, 1, 1));
  const auto got = Read(1, u"cmnet", base + 10 * 60, base + 239 * 60);
  ASSERT_EQ(got.size(), 230u);
  EXPECT_EQ(got.front().first, base + 10 * 60);
  EXPECT_EQ(got.back().first, base + 239 * 60);
}

TEST_F(ReportSourceTest, NothingWithoutAModelASubjectOrHistory) {
  AddPlan(u"空", {u"none"}, 1);
  std::vector<std::u16string> names;
  // Each read below is empty: no model, an empty name, an unknown plan, a plan whose only
  // connection has no history, and a connection never committed.
  EXPECT_TRUE(CReportSource(nullptr).Read(1, u"cmnet", 0, Local(2030, 1, 1), names).empty());
  EXPECT_TRUE(Read(1, u"", 0, Local(2030, 1, 1)).empty());
  EXPECT_TRUE(Read(2, u"no such plan", 0, Local(2030, 1, 1)).empty());
  EXPECT_TRUE(Read(2, u"空", 0, Local(2030, 1, 1)).empty());
  EXPECT_TRUE(Read(1, u"cmwap", 0, Local(2030, 1, 1)).empty());
}

TEST_F(ReportSourceTest, ReadsTheFilesTheRecordsWriteAfterTheWorkFolderChanges) {
  // The records keep writing where they were made until the next start, and
  // the pages show those figures: the report must find the same sessions.
  AddPlan(u"套餐", {u"cmnet"}, 1);
  Commit(u"cmnet", Rec(Local(2024, 5, 3, 10), 1, 1, 1));
  ASSERT_TRUE(plat::CreateDirectory(u"\\Storage Card"));
  // The work folder changes after the commit, yet the session must still be found by the
  // connection name in either case and through the plan.
  model_->SetWorkDir(u"\\Storage Card\\");
  EXPECT_EQ(Read(1, u"cmnet", Local(2024, 5, 1), Local(2024, 6, 1)).size(), 1u);
  EXPECT_EQ(Read(1, u"CMNET", Local(2024, 5, 1), Local(2024, 6, 1)).size(), 1u);
  EXPECT_EQ(Read(2, u"套餐", Local(2024, 5, 1), Local(2024, 6, 1)).size(), 1u);
}

TEST_F(ReportSourceTest, SettlementDayOfEachSubject) {
  AddPlan(u"A", {u"cmwap"}, 15);
  AddPlan(u"B", {u"cmnet", u"cmwap"}, 0);
  CReportSource source(model_.get());
  struct Case {
    int kind;
    const char16_t* name;
    int day;
  } cases[] = {
      {2, u"A", 15}, {2, u"B", 1},       // a plan's own day, 1 when it has none
      {1, u"CMWAP", 15},                 // the first plan counting the connection
      {1, u"other", 1}, {2, u"none", 1},
  };
  // CMWAP matches cmwap ignoring case and is counted by both plans; A gives 15 because it was
  // added first, and B's stored 0 reads as 1.
  for (const Case& c : cases) EXPECT_EQ(source.SettlementDay(c.kind, c.name), c.day) << U8(c.name);
  EXPECT_EQ(CReportSource(nullptr).SettlementDay(1, u"cmnet"), 1);
}

TEST_F(ReportSourceTest, HistoryPathAddsTheSeparatorTheWorkDirectoryLacks) {
  // The separator is added only when the work directory lacks one, so both forms give the same
  // path.
  EXPECT_EQ(CReportSource::HistoryPath(u"\\W", u"c"), u"\\W\\c.hst");
  EXPECT_EQ(CReportSource::HistoryPath(u"\\W\\", u"c"), u"\\W\\c.hst");
}

}  // namespace
