// Where the Connection Manager keeps its connections, and dialling by GUID.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "monitor/CConnManager.h"
#include "platform/fs/DeviceFs.h"
#include "platform/net/NetBackend.h"
#include "platform/net/NetSim.h"
#include "platform/registry/Registry.h"

namespace {

using namespace plat;

// One GUID in upper and lower case; kInternet serves both as the Internet destination's DestId and
// as the DestId that places a connection in it.
constexpr char16_t kUpper[] = u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";
constexpr char16_t kLower[] = u"{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}";
constexpr char16_t kInternet[] = u"{11112222-3333-4444-5555-666677778888}";

class CConnManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/bytrove-connmgr.XXXXXX";
    root_ = mkdtemp(pattern);
    SetDeviceRootForTest(root_);
    ResetRegistryForTest();
    ResetNetBackendForTest();
    // Each test starts from an empty registry and the simulated network backend under a fresh
    // device root.
    ASSERT_TRUE(SetNetBackendSetting(NetBackendKind::Simulated));
  }
  void TearDown() override {
    ResetNetBackendForTest();
    ResetRegistryForTest();
    SetDeviceRootForTest("");
    std::filesystem::remove_all(root_);
  }

  // Creates the key under HKEY_LOCAL_MACHINE if needed and sets one string value; a failed ASSERT
  // here returns from this helper only, not from the calling test.
  static void Set(const std::u16string& key, const char16_t* name, const char16_t* value) {
    RegKey k;
    ASSERT_EQ(k.Create(HKEY_LOCAL_MACHINE, key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetString(k.Get(), name, value), ERROR_SUCCESS);
  }
  // One connection under `provider`, one destination under `root`.
  static void Layout(const std::u16string& root, const std::u16string& provider, const char16_t* conn,
                     const char16_t* destId, const char16_t* guid = kUpper) {
    Set(root + u"\\Providers\\" + provider + u"\\Connections\\" + conn, u"ConnectionGUID", guid);
    Set(root + u"\\Providers\\" + provider + u"\\Connections\\" + conn, u"DestId", destId);
    Set(root + u"\\Destinations\\Internet", u"DestId", kInternet);
  }

  // Gives the i-th connection name, or "<end>" when EnumConnection returns false.
  static std::u16string Name(CConnManager& cm, int i) {
    char16_t name[256] = {};
    return cm.EnumConnection(i, name, 256) ? std::u16string(name) : u"<end>";
  }

  std::string root_;
};

TEST_F(CConnManagerTest, FindsTheProviderInEveryLayout) {
  struct Case {
    const char* what;
    const char16_t* root;
    const char16_t* provider;
  } cases[] = {
      {"one level under Comm", u"Comm\\ConnMgr", u"{A}"},
      {"only the Software paths", u"Software\\Microsoft\\ConnMgr", u"{A}"},
      {"two levels down", u"Comm\\ConnMgr", u"{A}\\GPRS"},
      {"three levels down, Software", u"Software\\Microsoft\\ConnMgr", u"{A}\\B\\C"},
  };
  // TearDown and SetUp are called by hand so each case starts from an empty registry and a new
  // device root.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    // A provider with no Connections key is present too; enumeration must pass over it and still
    // find the connections under the real provider.
    Set(std::u16string(c.root) + u"\\Providers\\{0 empty}", u"x", u"y");  // a provider without connections
    Layout(c.root, c.provider, u"CMNET", kInternet);
    // CMWAP's DestId matches no destination, yet it is still listed as connection 1.
    Set(std::u16string(c.root) + u"\\Providers\\" + c.provider + u"\\Connections\\CMWAP", u"DestId", u"{nope}");
    CConnManager cm;
    EXPECT_EQ(Name(cm, 0), u"CMNET");
    EXPECT_EQ(Name(cm, 1), u"CMWAP");
    EXPECT_EQ(Name(cm, 2), u"<end>");
    char16_t dest[64] = {};
    EXPECT_TRUE(cm.IsInDestination(u"CMNET", dest, 64));
    EXPECT_EQ(std::u16string(dest), u"Internet");
    EXPECT_FALSE(cm.IsInDestination(u"CMWAP"));  // matches no destination: not tracked
    EXPECT_FALSE(cm.IsInDestination(u"nobody"));
    char16_t guid[64] = {};
    std::uint32_t size = sizeof guid;
    // Looked up in lower case, the upper-case name still matches; size is in bytes, and 38
    // characters plus the terminator make 39 char16_t, 78 bytes.
    EXPECT_TRUE(cm.GetConnectionGuid(u"cmnet", guid, &size));
    EXPECT_EQ(std::u16string(guid), kUpper);
    EXPECT_EQ(size, 78u);
  }
}

TEST_F(CConnManagerTest, SearchOrderAndFallbacks) {
  const std::u16string comm = u"Comm\\ConnMgr", soft = u"Software\\Microsoft\\ConnMgr";
  const std::u16string name510(510, u'p'), name511(511, u'q');
  struct Case {
    const char* what;
    std::u16string first, second;  // keys holding a "Connections\\<name>" subkey, in this order
    const char16_t* expected;      // the first connection found, or null
  } cases[] = {
      {"Software is not tried when Comm opens", comm + u"\\Other", soft + u"\\Providers\\{A}", nullptr},
      {"depth first, in enumeration order", comm + u"\\Providers\\{A}\\X", comm + u"\\Providers\\{B}",
       u"One"},
      {"a name of 510 characters is read", comm + u"\\Providers\\" + name510, comm + u"\\Providers\\{B}", u"One"},
      {"a longer name is skipped", comm + u"\\Providers\\" + name511, comm + u"\\Providers\\{B}", u"Two"},
  };
  // In the first case Comm\ConnMgr opens through Other but holds no Providers key, and Software,
  // where Two sits, is not searched, so nothing is listed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Set(c.first + u"\\Connections\\One", u"DestId", kInternet);
    Set(c.second + u"\\Connections\\Two", u"DestId", kInternet);
    CConnManager cm;
    EXPECT_EQ(Name(cm, 0), c.expected ? c.expected : u"<end>");
  }

  // The subkey's name is compared ignoring case; the destinations have a
  // fallback of their own.
  TearDown();
  SetUp();
  // The subkey is spelled CONNECTIONS here; Comm has no Destinations key yet, so the Internet
  // destination is read from Software.
  Set(comm + u"\\Providers\\{A}\\CONNECTIONS\\CMNET", u"DestId", kInternet);
  Set(soft + u"\\Destinations\\Internet", u"DestId", kInternet);
  CConnManager cm;
  EXPECT_EQ(Name(cm, 0), u"CMNET");
  EXPECT_TRUE(cm.IsInDestination(u"CMNET"));
  Set(comm + u"\\Destinations\\WAP", u"DestId", u"{other}");
  // Once Comm\Destinations exists only it is read; it holds WAP with DestId {other}, which does
  // not match CMNET's DestId.
  EXPECT_FALSE(cm.IsInDestination(u"CMNET"));  // the first path opens: the second is not read
}

TEST_F(CConnManagerTest, EmptyRegistryAndSmallBuffersFailCleanly) {
  CConnManager none;
  EXPECT_EQ(Name(none, 0), u"<end>");
  EXPECT_FALSE(none.IsInDestination(u"CMNET"));
  // An empty registry gives no connection, no destination and no handle.
  EXPECT_EQ(none.Connect(u"CMNET"), nullptr);

  Layout(u"Comm\\ConnMgr", u"{A}", u"A long connection name", kInternet);
  CConnManager cm;
  char16_t small[8] = {};
  // The 22-character name needs 23 units with its terminator, more than the 8 given, so
  // EnumConnection returns false.
  EXPECT_FALSE(cm.EnumConnection(0, small, 8));
  char16_t dest[8] = {u'?'};
  EXPECT_TRUE(cm.IsInDestination(u"A long connection name", dest, 8));  // "Internet" needs 9
  // The connection is still reported as in a destination, but the too-small buffer keeps its old
  // first unit.
  EXPECT_EQ(dest[0], u'?');
}

TEST_F(CConnManagerTest, LowerCaseGuidDialsTheSameConnection) {
  Guid guid;
  ASSERT_TRUE(CConnManager::ParseGuid(kUpper, guid));
  // The simulated connection is registered under the GUID parsed from upper case while the
  // registry holds the lower-case text, so the dial reaches it only if parsing ignores case.
  ASSERT_TRUE(NetSimAddConnection(u"CMNET", &guid));
  Set(u"Comm\\ConnMgr\\Providers\\{5B1F2E70-93C4-4D6A-A2E8-7F0C3B9D1E42}\\Device\\Connections\\CMNET",
      u"ConnectionGUID", kLower);

  CConnManager cm;
  // Connect must move the simulated connection to connected, and Release must move it back to
  // disconnected.
  ConnHandle h = cm.Connect(u"CMNET");
  ASSERT_NE(h, nullptr);
  NetSimState s;
  ASSERT_TRUE(NetSimRead(s));
  EXPECT_EQ(s.FindConnection(u"CMNET")->status, kConnStatusConnected);
  EXPECT_TRUE(cm.Release(h));
  ASSERT_TRUE(NetSimRead(s));
  EXPECT_EQ(s.FindConnection(u"CMNET")->status, kConnStatusDisconnected);

  Guid lower;
  ASSERT_TRUE(CConnManager::ParseGuid(kLower, lower));
  // Both spellings parse to an equal Guid; data1, data2 and data3 take the first three groups as
  // numbers, and data4 takes the last eight bytes in text order, the fourth group's two first.
  EXPECT_EQ(lower, guid);
  EXPECT_EQ(guid.data1, 0x0A1B2C3Du);
  EXPECT_EQ(guid.data2, 0x4E5Fu);
  EXPECT_EQ(guid.data3, 0x6071u);
  const std::uint8_t tail[8] = {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9};
  EXPECT_EQ(std::memcmp(guid.data4, tail, 8), 0);
  // The phone's little-endian memory layout.
  const std::uint8_t head[8] = {0x3D, 0x2C, 0x1B, 0x0A, 0x5F, 0x4E, 0x71, 0x60};
  EXPECT_EQ(std::memcmp(&guid, head, 8), 0);
}

TEST_F(CConnManagerTest, DialRequestIsTheUserInteractiveExclusiveRecord) {
  Guid guid;
  ASSERT_TRUE(CConnManager::ParseGuid(kUpper, guid));
  ASSERT_TRUE(NetSimAddConnection(u"CMNET", &guid));
  CConnManager cm;
  ConnHandle h = cm.Connect(u"CMNET");
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(cm.Release(h));
  // The test backend records the value passed with the last release, expected to be 1.
  std::int32_t cache = 0;
  ASSERT_TRUE(ConnMgrLastReleaseForTest(cache));
  EXPECT_EQ(cache, 1);

  ConnMgrConnectionInfo info;
  std::uint32_t timeout = 0;
  ASSERT_TRUE(ConnMgrLastRequestForTest(info, timeout));
  // The backend also records the timeout sent with the connection request, expected to be 30000.
  EXPECT_EQ(timeout, 30000u);
  // The whole 64-byte record, byte by byte: size, destination-network GUID
  // given, no flags, user-interactive priority, exclusive, enabled, the GUID
  // in its memory layout, and no window, message, cost, bandwidth or latency.
  const std::uint8_t expected[64] = {
      64, 0, 0, 0,  1, 0, 0, 0,  0, 0, 0, 0,  0x00, 0x80, 0, 0,  1, 0, 0, 0,  0, 0, 0, 0,
      0x3D, 0x2C, 0x1B, 0x0A, 0x5F, 0x4E, 0x71, 0x60, 0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9,
  };
  std::uint8_t actual[64];
  // The record is copied out as raw bytes so every one of its 64 bytes, padding included, is
  // checked in order.
  std::memcpy(actual, &info, sizeof actual);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(actual[i], expected[i]) << "byte " << i;
}

TEST_F(CConnManagerTest, MalformedGuidIsRefusedWithoutDialling) {
  // Registered without a GUID, so the registry text below is the only GUID Connect could dial by.
  ASSERT_TRUE(NetSimAddConnection(u"CMNET"));
  const char16_t* bad[] = {
      u"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9",    // no braces
      u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9",   // no closing brace
      u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FZ}",  // not hexadecimal
      u"{0A1B2C3D+4E5F-6071-8293-A4B5C6D7E8F9}",
      u"",
  };
  // Each malformed text overwrites the same value and a new CConnManager tries it; Connect must
  // return null every time.
  for (const char16_t* text : bad) {
    Set(u"Comm\\ConnMgr\\Providers\\{5B1F2E70-93C4-4D6A-A2E8-7F0C3B9D1E42}\\Device\\Connections\\CMNET",
        u"ConnectionGUID", text);
    CConnManager cm;
    EXPECT_EQ(cm.Connect(u"CMNET"), nullptr);
  }
  NetSimState s;
  ASSERT_TRUE(NetSimRead(s));
  // No attempt reached the simulator and the connection stayed disconnected, so each text is
  // refused before any dial.
  EXPECT_EQ(s.dialAttempts, 0u);
  EXPECT_EQ(s.FindConnection(u"CMNET")->status, kConnStatusDisconnected);
}

}  // namespace
