// The Today block between its writer (Bytrove's publisher) and its reader
// (the item library's code): layout, limits, the try-lock, and the round
// trip across two processes.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "monitor/CDataCenter.h"
#include "platform/fs/DeviceFs.h"
#include "platform/ipc/FileMapping.h"
#include "platform/ipc/IpcName.h"
#include "platform/ipc/NamedMutex.h"
#include "platform/registry/Registry.h"
#include "today/TodayBlock.h"
#include "today/TodayPublisher.h"
#include "today/plugin/PeekBlock.h"
#include "today/plugin/PeekReader.h"

using namespace plat;
using Lines = std::vector<std::u16string>;

namespace {

PeekBlockContent RoundTrip(bool connected, std::u16string_view text, std::size_t* written = nullptr) {
  std::vector<char16_t> block(kTodayBlockUnits, 0xAAAA);  // old text beyond the end
  std::size_t n = CTodayPublisher::LayOut(block.data(), block.size(), connected, text);
  if (written) *written = n;
  return ParsePeekBlock(block.data(), block.size());
}

class TodayChannel : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/bytrove-today-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    SetDeviceRootForTest(root_);
  }
  void TearDown() override {
    SetDeviceRootForTest("");
    std::filesystem::remove_all(root_);
  }
  std::string root_;
};

}  // namespace

TEST(TodayBlockLayout, LinesStopAtTheFirstEmptyOne) {
  struct Case {
    std::u16string text;
    Lines lines;
  } cases[] = {
      {u"", {}},
      {u"\n", {}},
      {u"\nlost", {}},
      {u"one", {u"one"}},
      {u"今日 1.2 MB\n本月 30 MB", {u"今日 1.2 MB", u"本月 30 MB"}},
      {u"a\n\nb", {u"a"}},
      {u"a\nb\n", {u"a", u"b"}},
  };
  for (const auto& c : cases) {
    std::size_t written = 0;
    PeekBlockContent got = RoundTrip(true, c.text, &written);
    EXPECT_EQ(got.lines, c.lines) << std::string(c.text.begin(), c.text.end());
    std::size_t expected = 2;  // state and end marker
    for (const auto& l : c.lines) expected += l.size() + 1;
    EXPECT_EQ(written, expected);
  }
}

TEST(TodayBlockLayout, StateUnitAndItsLowByte) {
  EXPECT_TRUE(RoundTrip(true, u"x").connected);
  EXPECT_FALSE(RoundTrip(false, u"x").connected);
  // Only the low byte counts; a block nobody wrote counts as connected.
  EXPECT_FALSE(TodayStateConnected(0x1230));
  EXPECT_TRUE(TodayStateConnected(0x0031));
  EXPECT_TRUE(TodayStateConnected(0));
}

TEST(TodayBlockLayout, OverlongTextIsCutInsideTheBlock) {
  // A line over 259 units is cut there, whole surrogate pairs kept.
  std::u16string longLine(300, u'x');
  EXPECT_EQ(RoundTrip(true, longLine + u"\nnext").lines, (Lines{std::u16string(259, u'x'), u"next"}));
  std::u16string pairs = std::u16string(258, u'y') + u"\U0001F600";
  EXPECT_EQ(RoundTrip(true, pairs).lines, (Lines{std::u16string(258, u'y')}));

  // Lines that no longer fit with the end marker are left out.
  std::u16string many;
  for (int i = 0; i < 20; ++i) many += std::u16string(200, static_cast<char16_t>(u'a' + i)) + u"\n";
  std::size_t written = 0;
  PeekBlockContent got = RoundTrip(true, many, &written);
  EXPECT_EQ(got.lines.size(), 10u);  // 1 + 10 * 201 + 1 <= 2048 < 1 + 11 * 201 + 1
  EXPECT_LE(written, kTodayBlockUnits);
}

TEST(TodayBlockLayout, ReaderNeverRunsPastABlockWithoutEndMarker) {
  std::vector<char16_t> block(kTodayBlockUnits, u'z');
  block[0] = u'0';
  PeekBlockContent got = ParsePeekBlock(block.data(), block.size());
  ASSERT_FALSE(got.lines.empty());
  for (const auto& line : got.lines) EXPECT_LE(line.size(), kTodayMaxLineUnits);
}

TEST(TodayBlockLayout, HeldLinesChangeOnlyWhenTheTextDoes) {
  Lines held;
  EXPECT_EQ(UpdateHeldLines(held, Lines{u"a", u"b"}), PeekHeldChange::Replaced);
  EXPECT_EQ(UpdateHeldLines(held, Lines{u"a", u"b"}), PeekHeldChange::None);
  EXPECT_EQ(UpdateHeldLines(held, Lines{u"a", u"B"}), PeekHeldChange::Replaced);
  EXPECT_EQ(UpdateHeldLines(held, Lines{u"a"}), PeekHeldChange::Replaced);
  EXPECT_EQ(UpdateHeldLines(held, Lines{}), PeekHeldChange::Cleared);
  EXPECT_TRUE(held.empty());
}

TEST(TodayText, ItemsJoinAndTheStatePicksTheTemplate) {
  TodayList items{{u"CMNET", u"未连接", u"已连接\n<x>"}, {u"plan", u"", u"第二项"}};
  EXPECT_EQ(CTodayPublisher::AssembleText(items, true), u"已连接\n<x>\n第二项");
  // An empty template still takes its line feed: the block ends there.
  EXPECT_EQ(CTodayPublisher::AssembleText(items, false), u"未连接\n");
  EXPECT_EQ(CTodayPublisher::AssembleText({}, true), u"");
}

TEST_F(TodayChannel, PublishCrossesProcessesAndSkipsWhileTheReaderIsInside) {
  // The writer lives in a child, as Bytrove does; its open handle keeps
  // the block between publishes.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t writer = fork();
  if (writer == 0) {
    static CTodayPublisher publisher;
    bool ok = publisher.PublishText(true, u"今日 12 MB\n本月 1.2 GB", 0);
    char c = ok ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1) _exit(2);
    for (;;) pause();
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');

  NamedMutex guard;
  PeekBlockContent got;
  ASSERT_TRUE(ReadPeekBlock(guard, got));
  EXPECT_FALSE(guard.IsOwned());
  EXPECT_TRUE(got.connected);
  EXPECT_EQ(got.lines, (Lines{u"今日 12 MB", u"本月 1.2 GB"}));

  // While the reader holds the guard, a publish writes nothing.
  CTodayPublisher second;
  NamedMutex readerInside;
  ASSERT_EQ(readerInside.CreateOwned(kTodayMutexName), NamedMutex::Result::Owned);
  EXPECT_FALSE(second.PublishText(false, u"changed", 0));
  PeekBlockContent kept{true, {u"old"}};
  EXPECT_FALSE(ReadPeekBlock(readerInside, kept)) << "a guard is taken once";
  EXPECT_EQ(kept.lines, Lines{u"old"});
  readerInside.Close();
  ASSERT_TRUE(ReadPeekBlock(guard, got));
  EXPECT_EQ(got.lines, (Lines{u"今日 12 MB", u"本月 1.2 GB"}));

  // A shorter text overwrites what it writes; the reader stops at the end.
  EXPECT_TRUE(second.PublishText(false, u"x", 0));
  ASSERT_TRUE(ReadPeekBlock(guard, got));
  EXPECT_FALSE(got.connected);
  EXPECT_EQ(got.lines, Lines{u"x"});

  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
}

// Another process cuts the block's file short while Bytrove keeps it open
// between publishes: the reader sees an empty block instead of faulting,
// and the next publish puts the text back.
TEST_F(TodayChannel, ABlockCutShortWhileBytroveRunsFaultsNeitherSide) {
  CTodayPublisher publisher;
  ASSERT_TRUE(publisher.PublishText(true, u"今日 12 MB", 0));
  const std::string file = IpcHostPath(kTodayMappingName, ".map");
  ASSERT_FALSE(file.empty());
  pid_t cutter = fork();
  if (cutter == 0) _exit(truncate(file.c_str(), 0) == 0 ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(cutter, &status, 0), cutter);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  NamedMutex guard;
  PeekBlockContent got{true, {u"held"}};
  ASSERT_TRUE(ReadPeekBlock(guard, got));
  EXPECT_TRUE(got.lines.empty());
  ASSERT_TRUE(publisher.PublishText(false, u"本月 1.2 GB", 0));
  ASSERT_TRUE(ReadPeekBlock(guard, got));
  EXPECT_FALSE(got.connected);
  EXPECT_EQ(got.lines, Lines{u"本月 1.2 GB"});
}

TEST_F(TodayChannel, PublishFromTheModel) {
  ResetRegistryForTest();
  constexpr char16_t kProgramDir[] = u"\\Program Files\\Bytrove\\";
  CreateDirectory(u"\\Program Files");
  CreateDirectory(kProgramDir);
  {
    CDataCenter model(kProgramDir, 0);
    model.SetToday(1, TodayList{{u"CMNET", u"断开", u"在线"}, {u"GPRS", u"断开2", u"在线2"}});
    model.AddConnection(u"CMNET");
    model.AddConnection(u"GPRS");
    CTodayPublisher publisher;
    NamedMutex guard;
    PeekBlockContent got;
    ASSERT_TRUE(publisher.Publish(model, 0));
    ASSERT_TRUE(ReadPeekBlock(guard, got));
    EXPECT_FALSE(got.connected);
    EXPECT_EQ(got.lines, (Lines{u"断开", u"断开2"}));

    // One connection up: every item shows its Connected template.
    ASSERT_TRUE(model.StartSession(u"GPRS", 1700000000, 0x0100000A));
    ASSERT_TRUE(publisher.Publish(model, 0));
    ASSERT_TRUE(ReadPeekBlock(guard, got));
    EXPECT_TRUE(got.connected);
    EXPECT_EQ(got.lines, (Lines{u"在线", u"在线2"}));
  }
  ResetRegistryForTest();
}
