// The bookmark lists inside the model, and the request a connection start
// sends to the configured update server.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "monitor/CDataCenter.h"
#include "monitor/CTrafficMonitor.h"
#include "online/CVelFavourite.h"
#include "online/ServerSettings.h"
#include "platform/net/NetBackendStore.h"
#include "platform/net/NetSim.h"
#include "tests/online/OnlineFixture.h"
#include "tests/platform/net/LoopbackServer.h"

using testnet::LoopbackServer;

namespace {

// The trailing backslash matters: the model appends file names directly, giving the path checked
// at the end of the first test.
constexpr char16_t kProgramDir[] = u"\\Program Files\\Bytrove\\";

// Builds a list file with a version attribute and one link, whose href the tests read back and
// whose version they compare.
std::string ListFile(int version, const std::string& href) {
  return "<Bytrove><Version value=\"" + std::to_string(version) + "\"/><a href=\"" + href + "\">T</a></Bytrove>";
}

class BookmarkModel : public onlinetest::DeviceRoot {
 protected:
  // Every test starts with the maker's list at version 2 and the user's list at version 1, both
  // holding one link.
  void SetUp() override {
    DeviceRoot::SetUp();
    plat::CreateDirectory(u"\\Program Files");
    plat::CreateDirectory(kProgramDir);
    WriteDeviceFile(u"\\Program Files\\Bytrove\\Favourite.xml", ListFile(2, "http://maker/"));
    WriteDeviceFile(u"\\Program Files\\Bytrove\\MyFavourite.xml", ListFile(1, "http://mine/"));
  }
  void PointUpdateServerAt(const LoopbackServer& server) {
    plat::RegKey key;
    ASSERT_EQ(key.Create(plat::HKEY_LOCAL_MACHINE, kServerSettingsKey), plat::ERROR_SUCCESS);
    plat::RegSetString(key.Get(), kUpdateServerValue, onlinetest::W("http://" + server.HostPort()));
  }
  // Polls up to 400 × 10 ms, 4 s in all, and reports whether any request was recorded.
  static bool WaitForRequest(LoopbackServer& server) {
    for (int i = 0; i < 400 && server.Requests().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !server.Requests().empty();
  }
};

TEST_F(BookmarkModel, TheModelLoadsBothListsFromTheProgramDirectory) {
  CDataCenter model(kProgramDir, 0);
  ASSERT_NE(model.Favourites(), nullptr);
  ASSERT_NE(model.MyFavourites(), nullptr);
  char16_t buffer[64];
  // Index 1 reads the one link each file holds; a positive result is required before the buffer is
  // read.
  ASSERT_GT(model.Favourites()->GetAddress(1, buffer, 64), 0);
  EXPECT_EQ(std::u16string(buffer), u"http://maker/");
  ASSERT_GT(model.MyFavourites()->GetAddress(1, buffer, 64), 0);
  EXPECT_EQ(std::u16string(buffer), u"http://mine/");
  EXPECT_EQ(model.Favourites()->GetFilePath(), u"\\Program Files\\Bytrove\\Favourite.xml");
}

TEST_F(BookmarkModel, DestroyingTheModelDuringAnUpdateIsSafe) {
  // The handler holds its reply for up to 500 ms (50 × 10 ms), or less if the server is stopping,
  // and then offers a version 9 list.
  LoopbackServer server([](int fd, const testnet::Request&, const std::atomic<bool>& stopping) {
    for (int i = 0; i < 50 && !stopping; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    testnet::SendText(fd, testnet::Ok(ListFile(9, "http://late/")));
  });
  PointUpdateServerAt(server);
  {
    // The model is destroyed as soon as the request has arrived, while the reply is still held
    // back.
    CDataCenter model(kProgramDir, 0);
    model.Favourites()->RequestUpdate(1);
    ASSERT_TRUE(WaitForRequest(server));
  }
  // 700 ms is past the 500 ms hold, so any late reply has arrived by now; the maker's file must
  // still be the version 2 list.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_EQ(ReadDeviceFile(u"\\Program Files\\Bytrove\\Favourite.xml"), ListFile(2, "http://maker/"));
}

// A connection start asks the maker's list for an update only while
// bookmarks are shown and their automatic update is on; otherwise nothing
// is sent at all.
TEST_F(BookmarkModel, AConnectionStartRequestsTheMakersListOnlyWhenTheUserWantsIt) {
  struct Case {
    std::int32_t visible, autoDownload;
    bool sent;
  } cases[] = {{1, 1, true}, {1, 0, false}, {0, 0, false}, {0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "shown " << c.visible << ", auto-update " << c.autoDownload);
    WriteDeviceFile(u"\\Program Files\\Bytrove\\Favourite.xml", ListFile(2, "http://maker/"));
    LoopbackServer server(testnet::Reply(testnet::Ok(ListFile(3, "http://newer/"))));
    PointUpdateServerAt(server);
    // Each case runs on the simulated network, reset, with one connection named CMNET.
    plat::ResetNetBackendForTest();
    ASSERT_TRUE(plat::SetNetBackendSetting(plat::NetBackendKind::Simulated));
    ASSERT_TRUE(plat::NetSimReset());
    ASSERT_TRUE(plat::NetSimAddConnection(u"CMNET"));
    CDataCenter model(kProgramDir, 0);
    // The first argument is whether bookmarks are shown, the second whether they update
    // automatically, matching each case's pair.
    model.SetFavourite(c.visible, c.autoDownload);
    {
      CTrafficMonitor monitor(&model, nullptr, false);
      monitor.Poll();
      std::uint32_t address = 0;
      plat::NetParseIpv4("10.0.0.5", address);
      ASSERT_TRUE(plat::NetSimConnect(u"CMNET", address, 5));
      monitor.Poll();
      if (c.sent) {
        ASSERT_TRUE(WaitForRequest(server));
        // The client version's space is sent as %20, and version=2 is the version of the maker's
        // list on the device.
        EXPECT_EQ(server.Requests()[0].Line(), "GET /Bytrove/BookMark.asp?ver=3.03%20BETA1&OEM=00&version=2 HTTP/1.1");
      }
    }
    if (c.sent) {
      // The update ends by storing the version 3 list; this waits up to 4 s for that.
      for (int i = 0; i < 400 && model.Favourites()->GetVersion() != 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a request would have arrived by now
    }
    EXPECT_EQ(model.Favourites()->GetVersion(), c.sent ? 3 : 2);
    EXPECT_EQ(server.Requests().size(), c.sent ? 1u : 0u);  // the user's list is never updated
    // Leaves the default network backend for the next case and the next test.
    plat::ResetNetBackendForTest();
  }
}

}  // namespace
