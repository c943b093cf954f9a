// The download worker against servers on 127.0.0.1.
#include "online/CVelDownLoad.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/base/Sync.h"
#include "platform/net/InternetSettings.h"
#include "tests/online/OnlineFixture.h"
#include "tests/platform/net/LoopbackServer.h"

using testnet::LoopbackServer;

namespace {

// Counts completions, records IsSucceeded as 1 or 0 at the moment of completion (-1 until then),
// and sets `done` so the test can wait.
class Probe : public CVelDownLoad {
 public:
  // The derived destructor runs before these members are destroyed, so the transfer is abandoned
  // while the counters and event it could still touch exist.
  ~Probe() override { AbandonTransfer(); }
  void OnDownloadComplete() override {
    ++completions;
    succeededAtCompletion = IsSucceeded();
    done.Set();
  }
  bool WaitDone(std::uint32_t ms = 20000) { return done.Wait(ms); }

  std::atomic<int> completions{0};
  std::atomic<int> succeededAtCompletion{-1};
  plat::Event done{true};
};

class Download : public onlinetest::DeviceRoot {};

// An error page is still a reply: it replaces the old destination, goes through and out of ".tmp",
// carries the client's User-Agent, and completes once as a success.
TEST_F(Download, StoresAnErrorPageAsSuccessReplacingTheDestination) {
  LoopbackServer server(testnet::Reply("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"));
  WriteDeviceFile(u"\\d\\list.xml", "old content");
  Probe probe;
  probe.Download(server.Url("/missing").c_str(), u"\\d\\list.xml");
  ASSERT_TRUE(probe.WaitDone());
  EXPECT_EQ(probe.succeededAtCompletion, 1);
  EXPECT_EQ(ReadDeviceFile(u"\\d\\list.xml"), "not found");
  EXPECT_FALSE(plat::FileExists(u"\\d\\list.xml.tmp"));
  EXPECT_TRUE(server.Requests().at(0).HasHeader("User-Agent: Zumora"));
  EXPECT_EQ(probe.completions, 1);
}

// The completion runs while the transfer still holds its connection; the
// handles close only after it has returned.
TEST_F(Download, CompletesBeforeTheConnectionCloses) {
  // Shared between the server handler and the watcher, so both can read the flag whichever of them
  // finishes last.
  auto clientClosed = std::make_shared<std::atomic<bool>>(false);
  LoopbackServer server(onlinetest::ReplyThenWatchClose(testnet::Ok("data"), clientClosed));
  struct Watcher : Probe {
    std::shared_ptr<std::atomic<bool>> closed;
    // Starts true, so only a completion that actually runs and sees the connection still open can
    // make it false.
    std::atomic<bool> closedDuringCompletion{true};
    ~Watcher() override { AbandonTransfer(); }
    void OnDownloadComplete() override {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      closedDuringCompletion = closed->load();
      Probe::OnDownloadComplete();
    }
  } probe;
  probe.closed = clientClosed;
  probe.Download(server.Url("/").c_str(), u"\\d\\f");
  ASSERT_TRUE(probe.WaitDone());
  EXPECT_EQ(probe.succeededAtCompletion, 1);
  EXPECT_FALSE(probe.closedDuringCompletion);
  // After the completion returns, the connection must close within 2 s.
  for (int i = 0; i < 200 && !*clientClosed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(*clientClosed);
}

TEST_F(Download, RetriesDirectlyWhenTheProxyFails) {
  LoopbackServer server(testnet::Reply(testnet::Ok("direct")));
  ::setenv("http_proxy", ("127.0.0.1:" + std::to_string(testnet::ClosedPort())).c_str(), 1);
  Probe probe;
  probe.Download(server.Url("/f").c_str(), u"\\d\\f");
  ASSERT_TRUE(probe.WaitDone());
  EXPECT_EQ(probe.succeededAtCompletion, 1);
  EXPECT_EQ(ReadDeviceFile(u"\\d\\f"), "direct");
}

TEST_F(Download, GoesThroughAWorkingProxy) {
  LoopbackServer server(testnet::Reply(testnet::Ok("proxied")));
  LoopbackServer proxy(testnet::Forwarder());
  ::setenv("http_proxy", proxy.HostPort().c_str(), 1);
  Probe probe;
  probe.Download(server.Url("/f").c_str(), u"\\d\\f");
  ASSERT_TRUE(probe.WaitDone());
  EXPECT_EQ(ReadDeviceFile(u"\\d\\f"), "proxied");
  // The one request recorded at the proxy shows the transfer went through it.
  EXPECT_EQ(proxy.Requests().size(), 1u);
}

// The destination's temporary file is its name plus ".tmp" even when that name already ends in
// ".tmp".
TEST_F(Download, ADestinationEndingInTmpIsWrittenThroughTmpTmp) {
  std::atomic<bool> sawTmpTmp{false};
  LoopbackServer server([&](int fd, const testnet::Request&, const std::atomic<bool>&) {
    // Announces 4 bytes and sends 2, then holds the rest for up to 1 s (200 × 5 ms) until the
    // ".tmp.tmp" file appears.
    testnet::SendText(fd, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nab");
    for (int i = 0; i < 200 && !sawTmpTmp; ++i) {
      sawTmpTmp = plat::FileExists(u"\\d\\notes.xml.tmp.tmp");
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    testnet::SendText(fd, "cd");
  });
  Probe probe;
  probe.Download(server.Url("/").c_str(), u"\\d\\notes.xml.tmp");
  ASSERT_TRUE(probe.WaitDone());
  EXPECT_TRUE(sawTmpTmp);
  EXPECT_EQ(ReadDeviceFile(u"\\d\\notes.xml.tmp"), "abcd");
  EXPECT_FALSE(plat::FileExists(u"\\d\\notes.xml.tmp.tmp"));
}

// A target that cannot be replaced keeps what it was, the download stays in
// the ".tmp" file, and the transfer is no success.
TEST_F(Download, AFailedRenameLeavesTheTmpFile) {
  LoopbackServer server(testnet::Reply(testnet::Ok("data")));
  // A directory stands at the destination, so the finished download cannot be moved onto it.
  ASSERT_TRUE(plat::CreateDirectory(u"\\d\\taken"));  // neither deleted nor renamed over
  Probe probe;
  probe.Download(server.Url("/").c_str(), u"\\d\\taken");
  ASSERT_TRUE(probe.WaitDone());
  EXPECT_EQ(ReadDeviceFile(u"\\d\\taken.tmp"), "data");
  EXPECT_EQ(probe.succeededAtCompletion, 0);
}

// A transfer that breaks off is a failure: the destination keeps its old
// content and the partial ".tmp" file is removed. One that the server ends
// by closing is whole, however long it ran.
TEST_F(Download, HostileServers) {
  // Sets the timeouts the silent case relies on to end before its server gives up after 3 s.
  plat::SetInternetDefaultTimeouts(2000, 300);
  struct Case {
    const char* name;
    LoopbackServer::Handler handler;
    int succeeded;
    std::string content;
  };
  const Case cases[] = {
      {"reset mid-body",
       [](int fd, const testnet::Request&, const std::atomic<bool>&) {
         // Sends 3000 of the 5000 announced bytes, then resets the connection.
         testnet::SendText(fd, "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + std::string(3000, 'x'));
         std::this_thread::sleep_for(std::chrono::milliseconds(50));
         testnet::Reset(fd);
       },
       0, "old"},
      {"short of its length", testnet::Reply("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhalf"), 0, "old"},
      {"garbage", testnet::Reply("\x01\x02garbage\r\n\r\n"), 0, "old"},
      {"silent",
       [](int, const testnet::Request&, const std::atomic<bool>& stopping) {
         for (int i = 0; i < 300 && !stopping; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
       },
       0, "old"},
      {"slow", [](int fd, const testnet::Request&, const std::atomic<bool>&) {
         // With HTTP/1.0 and no length, the end of the body is the server closing. Four bytes 50
         // ms apart still make a whole reply.
         testnet::SendText(fd, "HTTP/1.0 200 OK\r\n\r\n");
         for (char c : std::string("slow")) {
           std::this_thread::sleep_for(std::chrono::milliseconds(50));
           testnet::SendText(fd, std::string(1, c));
         }
       },
       1, "slow"},
      {"long body ended by close",
       [](int fd, const testnet::Request&, const std::atomic<bool>&) {
         testnet::SendText(fd, "HTTP/1.0 200 OK\r\n\r\n");
         // 64 blocks of 64 KiB, 4 MiB in all, are sent and then ended by the close.
         for (int i = 0; i < 64; ++i) testnet::SendText(fd, std::string(64 * 1024, 'y'));
       },
       1, std::string(64 * 64 * 1024, 'y')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteDeviceFile(u"\\d\\dest", "old");
    LoopbackServer server(c.handler);
    Probe probe;
    probe.Download(server.Url("/").c_str(), u"\\d\\dest");
    ASSERT_TRUE(probe.WaitDone());
    EXPECT_EQ(probe.succeededAtCompletion, c.succeeded);
    // EXPECT_TRUE on the comparison keeps a 4 MiB mismatch from being printed.
    EXPECT_TRUE(ReadDeviceFile(u"\\d\\dest") == c.content);
    EXPECT_FALSE(plat::FileExists(u"\\d\\dest.tmp"));
  }
}

// No reply can fill the disk or hold the worker: a body over the size
// limit (declared or not), an endless one and one slower than the device's
// floor all end as failures, with the destination as it was and no partial
// file left. Where the owner asks for it, an error page is refused too.
TEST_F(Download, RepliesThatWouldHurtEndWithNothingLeft) {
  {
    plat::RegKey key;
    ASSERT_EQ(key.Create(plat::HKEY_LOCAL_MACHINE, plat::kInternetSettingsKey), plat::ERROR_SUCCESS);
    // The trickling case sends one byte every 20 ms, far under the low speed limit of 1000 set
    // here for the time of 1.
    plat::RegSetDword(key.Get(), plat::kInternetLowSpeedLimitValue, 1000);
    plat::RegSetDword(key.Get(), plat::kInternetLowSpeedTimeValue, 1);
  }
  // One byte over the limit, for the case whose declared length alone must end the transfer.
  const std::string limit = std::to_string(CVelDownLoad::kReplyLimit + 1);
  struct Case {
    const char* name;
    LoopbackServer::Handler handler;
    bool requireSuccess;
  };
  const Case cases[] = {
      {"endless",
       [](int fd, const testnet::Request&, const std::atomic<bool>& stopping) {
         testnet::SendText(fd, "HTTP/1.0 200 OK\r\n\r\n");
         const std::string block(64 * 1024, 'e');
         while (!stopping && testnet::SendText(fd, block)) {
         }
       },
       false},
      {"declared larger than the limit",
       [limit](int fd, const testnet::Request&, const std::atomic<bool>&) {
         // Only 1000 bytes follow the oversized declared length, so the refusal must come from the
         // header, not from the data.
         testnet::SendText(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + limit + "\r\n\r\n" + std::string(1000, 'h'));
       },
       false},
      {"chunked past the limit",
       [](int fd, const testnet::Request&, const std::atomic<bool>& stopping) {
         testnet::SendText(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
         // Each chunk is 0x10000 bytes, and up to 40 of them make 2,621,440 bytes before the
         // closing chunk.
         const std::string chunk = "10000\r\n" + std::string(0x10000, 'c') + "\r\n";
         for (int i = 0; i < 40 && !stopping; ++i) {
           if (!testnet::SendText(fd, chunk)) return;
         }
         testnet::SendText(fd, "0\r\n\r\n");
       },
       false},
      {"trickling",
       [](int fd, const testnet::Request&, const std::atomic<bool>& stopping) {
         testnet::SendText(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
         for (int i = 0; i < 1000 && !stopping; ++i) {
           if (!testnet::SendText(fd, "t")) return;
           std::this_thread::sleep_for(std::chrono::milliseconds(20));
         }
       },
       false},
      {"not found, for an owner that wants success",
       testnet::Reply("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteDeviceFile(u"\\d\\dest", "old");
    LoopbackServer server(c.handler);
    Probe probe;
    // The size limit applies in every case; only the last case also demands a success status.
    probe.SetSizeLimit(CVelDownLoad::kReplyLimit);
    probe.SetRequireSuccess(c.requireSuccess);
    probe.Download(server.Url("/").c_str(), u"\\d\\dest");
    ASSERT_TRUE(probe.WaitDone());
    EXPECT_EQ(probe.succeededAtCompletion, 0);
    EXPECT_EQ(ReadDeviceFile(u"\\d\\dest"), "old");
    EXPECT_FALSE(plat::FileExists(u"\\d\\dest.tmp"));
  }
}

TEST_F(Download, AnUnreachableServerFailsOnce) {
  Probe probe;
  // Nothing listens on the closed port, so the connection is refused.
  std::u16string url = onlinetest::W("http://127.0.0.1:" + std::to_string(testnet::ClosedPort()) + "/x");
  probe.Download(url.c_str(), u"\\d\\never");
  ASSERT_TRUE(probe.WaitDone());
  EXPECT_EQ(probe.succeededAtCompletion, 0);
  EXPECT_FALSE(plat::FileExists(u"\\d\\never"));
  // The wait after the first completion shows that no second completion follows the failure.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(probe.completions, 1);
}

// Blocks the body until released, so that a transfer is caught running.
struct Held {
  plat::Event release{true};
  LoopbackServer::Handler Handler(std::string body) {
    return [this, body](int fd, const testnet::Request&, const std::atomic<bool>& stopping) {
      testnet::SendText(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size() * 2) + "\r\n\r\n" + body);
      while (!stopping && !release.Wait(10)) {
      }
      testnet::SendText(fd, body);
    };
  }
};

TEST_F(Download, ASecondDownloadAbandonsTheFirstWhoseCompletionNeverComes) {
  Held held;
  LoopbackServer first(held.Handler("first"));
  LoopbackServer second(testnet::Reply(testnet::Ok("second")));
  Probe probe;
  probe.Download(first.Url("/").c_str(), u"\\d\\dest");
  while (first.Connections() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  probe.Download(second.Url("/").c_str(), u"\\d\\dest");
  ASSERT_TRUE(probe.WaitDone());
  EXPECT_FALSE(plat::FileExists(u"\\d\\dest.tmp"));
  held.release.Set();  // the abandoned transfer may now run on; it must not finish anything
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // The single completion belongs to the second transfer, and the destination holds its content.
  EXPECT_EQ(probe.completions, 1);
  EXPECT_EQ(ReadDeviceFile(u"\\d\\dest"), "second");
}

TEST_F(Download, DestroyingTheOwnerMidTransferTouchesNothingAfterwards) {
  Held held;
  LoopbackServer server(held.Handler(std::string(3000, 'z')));
  // Held on the heap, so the owner can be destroyed while its transfer is still blocked mid-body.
  auto probe = std::make_unique<Probe>();
  probe->Download(server.Url("/").c_str(), u"\\d\\dest");
  while (server.Connections() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Gives the body time to start arriving, so a partial ".tmp" file exists when the owner goes.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  probe.reset();  // the sanitizer reports any later touch of the freed object
  EXPECT_FALSE(plat::FileExists(u"\\d\\dest.tmp"));  // the partial file went with its transfer
  held.release.Set();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // After release, the abandoned transfer must not complete into the destination.
  EXPECT_FALSE(plat::FileExists(u"\\d\\dest"));
}

}  // namespace
