// The Connection Manager and the IP Helper on the simulated device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <vector>

#include "platform/fs/DeviceFs.h"
#include "platform/net/ConnMgr.h"
#include "platform/net/IpHelper.h"
#include "platform/net/NetBackendStore.h"
#include "platform/net/NetSim.h"
#include "platform/registry/Registry.h"

namespace {

using namespace plat;

// Exercises the simulated network backend through the Connection Manager and IP Helper calls.
// SetUp gives each test a fresh temporary device root, an empty registry and the Simulated
// backend. The NetSim* calls add connections and interfaces and set their status, counters and
// rates; ConnMgrQueryDetailedStatus, GetIfTable and GetIpAddrTable then read that state back in
// the phone's buffer layouts. Status and IfRows wrap the two-call protocol: an undersized buffer
// returns an insufficient-buffer code together with the size needed. Two tests fork child
// processes to check that edits and reads of the shared state stay consistent across processes. Ip
// turns dotted text into the uint32 form the tables use, leaving 0 if parsing fails.
std::uint32_t Ip(const char* text) {
  std::uint32_t a = 0;
  NetParseIpv4(text, a);
  return a;
}

class NetSimTest : public ::testing::Test {
 protected:
  // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable char array and not a
  // string literal. The switch to Simulated is asserted, so a failing switch stops the test before
  // any NetSim call runs.
  void SetUp() override {
    char pattern[] = "/tmp/bytrove-netsim.XXXXXX";
    root_ = mkdtemp(pattern);
    SetDeviceRootForTest(root_);
    ResetRegistryForTest();
    ResetNetBackendForTest();
    ASSERT_TRUE(SetNetBackendSetting(NetBackendKind::Simulated));
    ASSERT_EQ(CurrentNetBackendKind(), NetBackendKind::Simulated);
  }
  // Undoes SetUp in reverse order. The backend and registry are reset before the device root is
  // cleared and the directory removed, so no later test sees this test's state.
  void TearDown() override {
    ResetNetBackendForTest();
    ResetRegistryForTest();
    SetDeviceRootForTest("");
    std::filesystem::remove_all(root_);
  }

  // The status list through the phone's two-call protocol.
  std::vector<ConnMgrDetailedStatus> Status(std::vector<unsigned char>& storage) {
    // 96 bytes is a first guess. When it is too small, the call writes the bytes needed into size,
    // which must exceed 96, and the second call with that size has to succeed.
    std::uint32_t size = 96;
    storage.assign(size, 0);
    std::uint32_t hr = ConnMgrQueryDetailedStatus(storage.data(), &size);
    if (hr == kConnMgrInsufficientBuffer) {
      EXPECT_GT(size, 96u);
      storage.assign(size, 0);
      hr = ConnMgrQueryDetailedStatus(storage.data(), &size);
    }
    EXPECT_EQ(hr, kConnMgrOk);
    std::vector<ConnMgrDetailedStatus> out;
    // The entries are chained through pNext inside storage. The caller owns storage, so anything
    // the returned copies point at inside that buffer outlives this call. An entry with a null
    // szDescription is the placeholder an empty device returns, and it is skipped.
    for (auto* e = reinterpret_cast<ConnMgrDetailedStatus*>(storage.data()); e; e = e->pNext)
      if (e->szDescription) out.push_back(*e);
    return out;
  }

  std::vector<MibIfRow> IfRows() {
    // The first call offers room for one MibIfTable, and a larger need is met with the returned
    // size. The true flag asks for rows ordered by index. Rows are copied out by value, so the
    // buffer may go when the function returns.
    std::uint32_t size = sizeof(MibIfTable);
    std::vector<unsigned char> buffer(size);
    std::uint32_t r = GetIfTable(reinterpret_cast<MibIfTable*>(buffer.data()), &size, true);
    if (r == kIpHelperInsufficientBuffer) {
      buffer.assign(size, 0);
      r = GetIfTable(reinterpret_cast<MibIfTable*>(buffer.data()), &size, true);
    }
    EXPECT_EQ(r, kIpHelperOk);
    auto* t = reinterpret_cast<MibIfTable*>(buffer.data());
    return std::vector<MibIfRow>(t->table, t->table + t->dwNumEntries);
  }

  // Temporary directory made in SetUp and deleted in TearDown.
  std::string root_;
};

TEST_F(NetSimTest, StatusListGrowsThroughTheInsufficientBufferProtocol) {
  // An empty device: one entry without a description, never a stale list.
  std::vector<unsigned char> storage;
  EXPECT_TRUE(Status(storage).empty());

  // Entries come back in the order they were added, not by status or name. The waiting GPRS entry
  // comes first and the connected CMWAP second.
  ASSERT_TRUE(NetSimAddConnection(u"GPRS 连接"));
  ASSERT_TRUE(NetSimAddConnection(u"CMWAP"));
  // Connecting marks CMWAP connected and attaches the address. The last argument is the interface
  // index, as the interface table test below shows.
  ASSERT_TRUE(NetSimConnect(u"CMWAP", Ip("10.1.2.3"), 7));
  ASSERT_TRUE(NetSimSetStatus(u"GPRS 连接", kConnStatusWaitingConnection));

  auto list = Status(storage);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(std::u16string(list[0].szDescription), u"GPRS 连接");
  EXPECT_EQ(list[0].dwConnectionStatus, kConnStatusWaitingConnection);
  // A connection that never connected has no address block at all, rather than a zero address.
  EXPECT_EQ(list[0].pIPAddr, nullptr);
  EXPECT_EQ(std::u16string(list[1].szDescription), u"CMWAP");
  EXPECT_EQ(list[1].dwConnectionStatus, kConnStatusConnected);
  ASSERT_NE(list[1].pIPAddr, nullptr);
  EXPECT_EQ(list[1].pIPAddr->IPAddr[0], Ip("10.1.2.3"));

  // Too small: the size needed comes back and the buffer is untouched.
  std::vector<unsigned char> small(64, 0xAB);
  std::uint32_t size = 64;
  EXPECT_EQ(ConnMgrQueryDetailedStatus(small.data(), &size), kConnMgrInsufficientBuffer);
  // The size reported for the 64-byte attempt equals the size Status finally used, which is the
  // exact need for two entries.
  EXPECT_EQ(size, storage.size());
  EXPECT_EQ(small[0], 0xAB);
  // A null size pointer is an argument error, not a request with zero room.
  EXPECT_EQ(ConnMgrQueryDetailedStatus(small.data(), nullptr), kConnMgrInvalidArg);

  // Dropped from the list.
  ASSERT_TRUE(NetSimSetListed(u"CMWAP", false));
  // After unlisting, the query skips CMWAP and only the GPRS entry remains.
  list = Status(storage);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(std::u16string(list[0].szDescription), u"GPRS 连接");
}

TEST_F(NetSimTest, AddingAConnectionWritesItsRegistryEntries) {
  Guid guid;
  ASSERT_TRUE(ParseGuid(u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", guid));
  // The optional GUID argument fixes the connection GUID, which must appear verbatim in the
  // registry below.
  ASSERT_TRUE(NetSimAddConnection(u"CMNET", &guid));
  // Names are compared without regard to case, so a name that differs only in case is refused.
  EXPECT_FALSE(NetSimAddConnection(u"cmnet"));  // same name, other case
  // A name containing a tab is refused.
  EXPECT_FALSE(NetSimAddConnection(u"bad\tname"));

  RegKey providers;
  ASSERT_EQ(providers.Open(HKEY_LOCAL_MACHINE, u"Comm\\ConnMgr\\Providers"), ERROR_SUCCESS);
  std::u16string provider, level2;
  // The provider and its sub-key are not known by name, so the first child at each level is taken.
  // This relies on one add creating a single provider chain.
  ASSERT_EQ(RegEnumKeyEx(providers.Get(), 0, &provider), ERROR_SUCCESS);
  RegKey p;
  ASSERT_EQ(p.Open(providers.Get(), provider), ERROR_SUCCESS);
  ASSERT_EQ(RegEnumKeyEx(p.Get(), 0, &level2), ERROR_SUCCESS);
  RegKey conn;
  ASSERT_EQ(conn.Open(p.Get(), level2 + u"\\Connections\\CMNET"), ERROR_SUCCESS);
  std::u16string text, destId;
  ASSERT_EQ(RegQueryString(conn.Get(), u"ConnectionGUID", &text), ERROR_SUCCESS);
  EXPECT_EQ(text, u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
  // The connection's DestId must equal the DestId stored under the Internet destination, which
  // ties the connection to that destination.
  ASSERT_EQ(RegQueryString(conn.Get(), u"DestId", &text), ERROR_SUCCESS);
  RegKey dest;
  ASSERT_EQ(dest.Open(HKEY_LOCAL_MACHINE, u"Comm\\ConnMgr\\Destinations\\Internet"), ERROR_SUCCESS);
  ASSERT_EQ(RegQueryString(dest.Get(), u"DestId", &destId), ERROR_SUCCESS);
  EXPECT_EQ(text, destId);
}

TEST_F(NetSimTest, DialAndReleaseChangeTheSimulatedStatus) {
  ASSERT_TRUE(NetSimAddConnection(u"CMNET"));
  ASSERT_TRUE(NetSimAddConnection(u"Broken"));
  // Broken fails every dial, for the failure cases later in the test.
  ASSERT_TRUE(NetSimSetDialFails(u"Broken", true));

  ConnMgrConnectionInfo info;
  // Only the destination-network GUID is marked valid in dwParams, so the lookup goes by
  // guidDestNet.
  info.dwParams = kConnParamGuidDestNet;
  info.dwPriority = kConnPriorityUserInteractive;
  info.bExclusive = 1;
  // The GUID is derived from the name, and it matches what the add produced for CMNET when no
  // explicit GUID was passed.
  info.guidDestNet = NetGuidFromName(u"CMNET");
  ConnHandle handle = nullptr;
  std::uint32_t status = 0;
  ASSERT_EQ(ConnMgrEstablishConnectionSync(&info, &handle, 30000, &status), kConnMgrOk);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(status, kConnStatusConnected);

  std::vector<unsigned char> storage;
  auto list = Status(storage);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].dwConnectionStatus, kConnStatusConnected);
  ASSERT_NE(list[0].pIPAddr, nullptr);
  // A dial assigns some nonzero address; the test does not fix which one.
  EXPECT_NE(list[0].pIPAddr->IPAddr[0], 0u);

  EXPECT_EQ(ConnMgrReleaseConnection(handle, 1), kConnMgrOk);
  EXPECT_EQ(ConnMgrReleaseConnection(handle, 1), kConnMgrInvalidArg);  // released once only
  // Releasing moves CMNET, still first in the list, to disconnected.
  EXPECT_EQ(Status(storage)[0].dwConnectionStatus, kConnStatusDisconnected);

  // A failing dial, an unknown GUID, a malformed record.
  info.guidDestNet = NetGuidFromName(u"Broken");
  EXPECT_EQ(ConnMgrEstablishConnectionSync(&info, &handle, 30000, &status), kConnMgrFail);
  EXPECT_EQ(status, kConnStatusConnectionFailed);
  // On failure the out handle is reset to null, even though it still held the released handle
  // before the call.
  EXPECT_EQ(handle, nullptr);
  info.guidDestNet = NetGuidFromName(u"nobody");
  // An unknown GUID fails the same way as a failed dial, not as an argument error.
  EXPECT_EQ(ConnMgrEstablishConnectionSync(&info, &handle, 30000, &status), kConnMgrFail);
  // A cbSize that does not match the structure makes the record malformed and is reported as an
  // invalid argument.
  info.cbSize = 60;
  EXPECT_EQ(ConnMgrEstablishConnectionSync(&info, &handle, 30000, &status), kConnMgrInvalidArg);
}

TEST_F(NetSimTest, InterfaceTableIsSortedWrapsAndGrowsAtARate) {
  ASSERT_TRUE(NetSimAddConnection(u"A"));
  ASSERT_TRUE(NetSimAddConnection(u"B"));
  ASSERT_TRUE(NetSimConnect(u"B", Ip("10.0.0.9"), 9));
  // The connections are made in reverse index order, so the table below is seen to sort rows
  // rather than keep insertion order.
  ASSERT_TRUE(NetSimConnect(u"A", Ip("10.0.0.3"), 3));

  // Only one row's room: 122 and the size needed.
  MibIfTable one;
  std::uint32_t size = sizeof one;
  EXPECT_EQ(GetIfTable(&one, &size, true), kIpHelperInsufficientBuffer);
  // The size needed is the 4-byte count plus three rows: loopback, index 3 and index 9.
  EXPECT_EQ(size, 4u + 3 * sizeof(MibIfRow));
  EXPECT_EQ(GetIfTable(&one, nullptr, true), kIpHelperInvalidParameter);

  auto rows = IfRows();
  ASSERT_EQ(rows.size(), 3u);
  // Loopback takes index 1 and therefore comes first.
  EXPECT_EQ(rows[0].dwIndex, 1u);
  EXPECT_EQ(rows[0].dwType, kIfTypeSoftwareLoopback);
  EXPECT_EQ(rows[1].dwIndex, 3u);
  EXPECT_EQ(rows[2].dwIndex, 9u);
  EXPECT_EQ(rows[1].dwInOctets, 0u);  // a dial-up interface starts from zero

  // Past 4 GiB the counters wrap.
  ASSERT_TRUE(NetSimSetCounters(3, (1ull << 32) + 5, 4000));
  rows = IfRows();
  EXPECT_EQ(rows[1].dwInOctets, 5u);
  EXPECT_EQ(rows[1].dwOutOctets, 4000u);

  // The clock is pinned so the rate's effect is exact. 2500 clock units later the counters read
  // 2500 in and 25 out, which is 1000 and 10 applied per 1000 units (1000 × 2500 / 1000 and 10 ×
  // 2500 / 1000).
  NetSetClockForTest(1'000'000);
  ASSERT_TRUE(NetSimSetRate(9, 1000, 10));
  NetSetClockForTest(1'002'500);
  rows = IfRows();
  // Set back to 0 right after the read, so the pinned value does not carry into later code.
  NetSetClockForTest(0);
  EXPECT_EQ(rows[2].dwInOctets, 2500u);
  EXPECT_EQ(rows[2].dwOutOctets, 25u);

  // Address table: loopback and each connected connection, 122 protocol.
  MibIpAddrTable atable;
  size = sizeof atable;
  // The sort flag does not change how many rows are needed; the size reported here with false
  // serves the sorted call below.
  EXPECT_EQ(GetIpAddrTable(&atable, &size, false), kIpHelperInsufficientBuffer);
  EXPECT_EQ(size, 4u + 3 * sizeof(MibIpAddrRow));
  std::vector<unsigned char> buffer(size);
  auto* t = reinterpret_cast<MibIpAddrTable*>(buffer.data());
  ASSERT_EQ(GetIpAddrTable(t, &size, true), kIpHelperOk);
  ASSERT_EQ(t->dwNumEntries, 3u);
  EXPECT_EQ(t->table[0].dwAddr, Ip("10.0.0.3"));  // sorted by address value
  EXPECT_EQ(t->table[0].dwIndex, 3u);
  EXPECT_EQ(t->table[1].dwAddr, Ip("10.0.0.9"));
  EXPECT_EQ(t->table[2].dwAddr, Ip("127.0.0.1"));
}

TEST_F(NetSimTest, ConcurrentWritersFromSeveralProcessesLoseNothing) {
  NetSimInterface row;
  row.index = 4;
  // Index 4 has to exist before the fork so every child can find it.
  ASSERT_TRUE(NetSimAddInterface(row));
  constexpr int kProcesses = 4, kSteps = 40;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    // Each child runs kSteps edit-and-read pairs on the shared state. It reports through its exit
    // status, because gtest expectations made in a child are not seen by the parent.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool ok = true;
      for (int i = 0; i < kSteps; ++i) {
        // Each edit adds one to inBase, so a lost update between processes shows as a total below
        // kProcesses × kSteps.
        ok = ok && NetSimEdit([](NetSimState& s) {
          s.FindInterface(4)->inBase += 1;
          return true;
        });
        NetSimState read;  // readers in between never see half a file
        ok = ok && NetSimRead(read) && read.FindInterface(4) != nullptr;
      }
      // _exit skips the exit handlers and gtest teardown the child inherited from the parent.
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  NetSimState s;
  ASSERT_TRUE(NetSimRead(s));
  // 4 processes × 40 steps means 160 increments.
  EXPECT_EQ(s.FindInterface(4)->inBase, std::uint64_t{kProcesses * kSteps});
}

// The parsed state is kept between reads; every change another process
// makes must still show in the next read, even one that leaves the file as
// long as it was and is written within the same clock tick.
TEST_F(NetSimTest, ReadsSeeEachChangeOfAnotherProcess) {
  NetSimInterface row;
  row.index = 4;
  ASSERT_TRUE(NetSimAddInterface(row));
  NetSimState before;
  ASSERT_TRUE(NetSimRead(before));
  // Each round's child writes 100 + i. The values 100 to 129 all have three digits, so the file
  // never changes length between rounds.
  for (std::uint64_t i = 0; i < 30; ++i) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(NetSimEdit([i](NetSimState& s) {
                          s.FindInterface(4)->inBase = 100 + i;  // three digits each time
                          --s.generation;  // the generation line keeps its length too
                          return true;
                        })
                            ? 0
                            : 1);
    // The parent waits for each child before reading, so every read follows that round's write.
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    NetSimState s;
    ASSERT_TRUE(NetSimRead(s));
    ASSERT_NE(s.FindInterface(4), nullptr);
    // A read served from the kept parse would still show the previous round's value.
    EXPECT_EQ(s.FindInterface(4)->inBase, 100 + i);
  }
}

TEST(GuidText, ReadsEitherCaseAndRefusesOtherShapes) {
  Guid upper, lower;
  ASSERT_TRUE(ParseGuid(u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", upper));
  ASSERT_TRUE(ParseGuid(u"{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}", lower));
  EXPECT_EQ(upper, lower);
  // data1 and data2 are the first two groups, read as hex numbers.
  EXPECT_EQ(upper.data1, 0x0A1B2C3Du);
  EXPECT_EQ(upper.data2, 0x4E5Fu);
  // data4 holds the last eight bytes: it starts with the 82 after the third hyphen and ends with
  // F9.
  EXPECT_EQ(upper.data4[0], 0x82u);
  EXPECT_EQ(upper.data4[7], 0xF9u);
  // Text output is upper case even for a GUID parsed from lower-case text.
  EXPECT_EQ(GuidToText(lower), u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
  // Refused: missing braces, a non-hex digit, hyphens in the wrong places, and empty input.
  for (const char16_t* bad : {u"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FG}",
                              u"{0A1B2C3D4E5F-6071-8293-A4B5C6D7E8F9-}", u""}) {
    EXPECT_FALSE(ParseGuid(bad, upper));
  }
}

}  // namespace
