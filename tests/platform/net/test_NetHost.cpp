// The host network: when a connection's counters start, and the machine's
// own interfaces as rows.
#include <gtest/gtest.h>

#include <net/if.h>

#include "platform/net/NetHost.h"

namespace {

using namespace plat;

// Builds one interface row with hardware type 1; `up` sets both the flags and the operstate.
// Fields not passed stay at their defaults.
NetHostSample Sample(const char* name, std::uint32_t index, bool up, std::uint32_t address, std::uint64_t rx,
                     std::uint64_t tx) {
  NetHostSample s;
  s.name = name;
  s.index = index;
  s.arpType = 1;
  s.flags = up ? (IFF_UP | IFF_RUNNING) : 0;
  s.operState = up ? "up" : "down";
  s.address = address;
  s.rxBytes = rx;
  s.txBytes = tx;
  return s;
}

// Feeds a single interface, one sample at a time, through the same baseline list, and checks after
// each step whether the call reported a change and what baseline it kept.
TEST(NetHostBaselines, CountersStartWhenTheConnectionComesUp) {
  struct Step {
    const char* what;
    bool up;
    std::uint32_t address;
    std::uint32_t index;
    std::uint64_t rx, tx;
    bool changed;
    std::uint64_t baseRx;
    bool baseUp;
  };
  // Columns after the label: link up, address, index, rx, tx, expected change, expected baseline
  // rx, expected baseline up.
  const Step steps[] = {
      {"down at first: nothing kept", false, 0, 2, 100, 100, false, 0, false},
      {"up without an address: not connected", true, 0, 2, 150, 150, false, 0, false},
      {"up with an address: starts here", true, 0x0100000A, 2, 200, 300, true, 200, true},
      {"traffic: baseline kept", true, 0x0100000A, 2, 5000, 6000, false, 200, true},
      {"link down: marked", false, 0x0100000A, 2, 5000, 6000, true, 200, false},
      {"up again: starts afresh", true, 0x0100000A, 2, 5100, 6100, true, 5100, true},
      {"counters went back: a new interface", true, 0x0100000A, 2, 10, 10, true, 10, true},
      {"same name, new index: a new interface", true, 0x0100000A, 7, 50, 50, true, 50, true},
  };
  std::vector<NetHostBaseline> baselines;
  for (const auto& s : steps) {
    bool changed = NetHostApplyBaselines({Sample("veth0", s.index, s.up, s.address, s.rx, s.tx)}, baselines);
    EXPECT_EQ(changed, s.changed) << s.what;
    // A step that expects a baseline rx of 0 that is not up means no baseline should exist at all.
    if (s.baseRx == 0 && !s.baseUp) {
      EXPECT_TRUE(baselines.empty()) << s.what;
      continue;
    }
    ASSERT_EQ(baselines.size(), 1u) << s.what;
    EXPECT_EQ(baselines[0].rxBytes, s.baseRx) << s.what;
    EXPECT_EQ(baselines[0].up, s.baseUp) << s.what;
  }
  // Gone from the machine: forgotten.
  EXPECT_TRUE(NetHostApplyBaselines({Sample("eth9", 9, true, 0x0200000A, 1, 1)}, baselines));
  ASSERT_EQ(baselines.size(), 1u);
  EXPECT_EQ(baselines[0].name, "eth9");
}

// The difference is taken modulo 2^32. Second case: 2^32 + 1400 - 400 = 2^32 + 1000, which wraps
// to 1000. Third case: 0xFFFFFFFF + 400 = 2^32 + 399, which wraps to 399.
TEST(NetHostBaselines, RelativeCountersWrapAt4GiB) {
  EXPECT_EQ(NetHostRelative(1000, 400), 600u);
  EXPECT_EQ(NetHostRelative((1ull << 32) + 1000 + 400, 400), 1000u);
  EXPECT_EQ(NetHostRelative(0xFFFFFFFFull + 400, 0), 399u);
}

TEST(NetHostBaselines, RowCountersKeepTheSessionUntilTheLinkComesUpAgain) {
  struct Step {
    const char* what;
    bool up;
    std::uint32_t index;
    std::uint64_t rx, tx;
    std::uint32_t in, out;
  };
  // Expected values come from the baseline set when the link came up (rx 1000, tx 2000): 4000 -
  // 1000 = 3000 and 2500 - 2000 = 500. While the link is down, that baseline still applies: 4100 -
  // 1000 = 3100.
  const Step steps[] = {
      {"never up: no counters", false, 2, 100, 100, 0, 0},
      {"comes up: counted from here", true, 2, 1000, 2000, 0, 0},
      {"traffic", true, 2, 4000, 2500, 3000, 500},
      // A pass that saw the connection connected may read the table just
      // after the link dropped: it must not read zeros.
      {"link down: the session's figures stay", false, 2, 4100, 2600, 3100, 600},
      {"up again: a new session from zero", true, 2, 4200, 2700, 0, 0},
      {"past 4 GiB: wraps", true, 2, 4200 + (1ull << 32) + 7, 2700, 7, 0},
      {"gone down and made anew on another index", false, 9, 50, 50, 0, 0},
  };
  std::vector<NetHostBaseline> baselines;
  for (const auto& s : steps) {
    NetHostSample sample = Sample("veth0", s.index, s.up, 0x0100000A, s.rx, s.tx);
    NetHostApplyBaselines({sample}, baselines);
    // Starting at 1 shows that the call really wrote a zero.
    std::uint32_t in = 1, out = 1;
    NetHostRowCounters(sample, baselines, in, out);
    EXPECT_EQ(in, s.in) << s.what;
    EXPECT_EQ(out, s.out) << s.what;
  }
}

// Reads the interfaces of the real machine, so it needs a loopback interface named "lo" to exist.
TEST(NetHostSamples, LoopbackIsARowButNeverAConnection) {
  std::vector<NetHostSample> samples;
  ASSERT_TRUE(NetHostReadSamples(samples));
  bool sawLoopback = false;
  for (const auto& s : samples) {
    if (s.name != "lo") continue;
    sawLoopback = true;
    EXPECT_TRUE(NetHostIsLoopback(s));
    EXPECT_EQ(NetHostIfType(s), 24u);
    EXPECT_EQ(s.address, 0x0100007Fu);
  }
  EXPECT_TRUE(sawLoopback);
}

// Under operstate "unknown", IFF_RUNNING decides the result: with it the status matches "up",
// without it the status matches "down".
TEST(NetHostSamples, StatusesFollowTheLink) {
  struct Case {
    std::uint32_t flags;
    const char* oper;
    std::uint32_t expected;
  } cases[] = {
      {IFF_UP | IFF_RUNNING, "up", 5},     {0, "down", 2},
      {IFF_UP, "lowerlayerdown", 2},       {IFF_UP | IFF_RUNNING, "unknown", 5},
      {IFF_UP, "unknown", 2},              {IFF_UP, "dormant", 3},
      {IFF_UP, "notpresent", 0},
  };
  for (const auto& c : cases) {
    NetHostSample s;
    s.flags = c.flags;
    s.operState = c.oper;
    EXPECT_EQ(NetHostOperStatus(s), c.expected) << c.oper;
  }
}

}  // namespace
