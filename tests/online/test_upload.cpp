// The upload worker and its two text helpers.
#include "online/CVelUpLoad.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/base/Sync.h"
#include "platform/net/InternetSettings.h"
#include "tests/online/OnlineFixture.h"
#include "tests/platform/net/TlsServer.h"
#include "tests/platform/net/LoopbackServer.h"

using testnet::LoopbackServer;

namespace {

// Completion probe: it counts completions and captures IsSucceeded inside the callback.
// succeededAtCompletion starts at -1, so "never completed" can be told apart from a failure (0).
class Probe : public CVelUpLoad {
 public:
  ~Probe() override { AbandonTransfer(); }
  void OnUploadComplete() override {
    ++completions;
    succeededAtCompletion = IsSucceeded();
    done.Set();
  }
  bool WaitDone() { return done.Wait(20000); }
  std::atomic<int> completions{0};
  std::atomic<int> succeededAtCompletion{-1};
  plat::Event done{true};
};

class Upload : public onlinetest::DeviceRoot {};

TEST_F(Upload, PostsTheFormInCodePage936WithItsZeroByte) {
  LoopbackServer server(testnet::Reply(testnet::Ok("ignored")));
  const std::u16string form = u"version=3.03 BETA1&name=\u5f20\u4e09&body=a%20b";
  Probe probe;
  // The size is in bytes of the UTF-16 text, two per unit. kFormText text is converted before
  // sending, and one zero byte is appended.
  probe.Upload(server.Url("/bytrove/AutoFeedback.asp").c_str(), form.c_str(),
               static_cast<std::uint32_t>(form.size() * 2), CVelUpLoad::kFormText);
  ASSERT_TRUE(probe.WaitDone());
  EXPECT_EQ(probe.succeededAtCompletion, 1);
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // The request goes out as HTTP/1.0 whatever the server speaks.
  EXPECT_EQ(requests[0].Line(), "POST /bytrove/AutoFeedback.asp HTTP/1.0");
  EXPECT_TRUE(requests[0].HasHeader("Content-Type: application/x-www-form-urlencoded"));
  EXPECT_TRUE(requests[0].HasHeader("User-Agent: Zumora"));
  // 张三 in GBK is D5 C5 C8 FD; the text goes unencoded, then one zero byte.
  EXPECT_EQ(requests[0].body, std::string("version=3.03 BETA1&name=\xD5\xC5\xC8\xFD&body=a%20b") + '\0');
}

// Through the system's proxy settings first; a proxy nobody answers gets
// one direct retry. A reply of any status counts as sent.
TEST_F(Upload, GoesThroughTheProxyOrRetriesDirectly) {
  const std::u16string form = u"a=1";
  for (bool proxyAnswers : {true, false}) {
    SCOPED_TRACE(proxyAnswers ? "working proxy" : "dead proxy");
    // The server answers 500, and the upload still succeeds: any well-formed reply counts as sent.
    LoopbackServer server(testnet::Reply("HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n"));
    LoopbackServer proxy(testnet::Forwarder());
    // A closed port makes the proxy connection fail, which triggers one direct retry; the proxy
    // then records no request.
    const std::string proxyAt = proxyAnswers ? proxy.HostPort() : "127.0.0.1:" + std::to_string(testnet::ClosedPort());
    ::setenv("http_proxy", proxyAt.c_str(), 1);
    Probe probe;
    // 8 bytes is "a=1" plus its terminator in UTF-16 (4 units × 2); the body sent is the 4 bytes
    // "a=1\0".
    probe.Upload(server.Url("/post").c_str(), form.c_str(), 8, CVelUpLoad::kFormText);
    ASSERT_TRUE(probe.WaitDone());
    EXPECT_EQ(probe.succeededAtCompletion, 1);
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Line(), "POST /post HTTP/1.0");
    EXPECT_EQ(requests[0].body, std::string("a=1") + '\0');
    ASSERT_EQ(proxy.Requests().size(), proxyAnswers ? 1u : 0u);
    if (proxyAnswers) {
      // Through a proxy, the request line carries the absolute URL instead of only the path.
      EXPECT_EQ(proxy.Requests()[0].Line(), "POST http://" + server.HostPort() + "/post HTTP/1.0");
    }
  }
}

// The completion runs while the request still holds its connection.
TEST_F(Upload, CompletesBeforeTheConnectionCloses) {
  auto clientClosed = std::make_shared<std::atomic<bool>>(false);
  LoopbackServer server(onlinetest::ReplyThenWatchClose(testnet::Ok("ignored"), clientClosed));
  struct Watcher : Probe {
    std::shared_ptr<std::atomic<bool>> closed;
    std::atomic<bool> closedDuringCompletion{true};
    ~Watcher() override { AbandonTransfer(); }
    void OnUploadComplete() override {
      // Sleeps first so that a connection closed as soon as the reply arrived would already be
      // seen as closed here.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      closedDuringCompletion = closed->load();
      Probe::OnUploadComplete();
    }
  } probe;
  probe.closed = clientClosed;
  const std::u16string form = u"a=1";
  probe.Upload(server.Url("/").c_str(), form.c_str(), 8, CVelUpLoad::kFormText);
  ASSERT_TRUE(probe.WaitDone());
  EXPECT_EQ(probe.succeededAtCompletion, 1);
  EXPECT_FALSE(probe.closedDuringCompletion);
  // Then polls for up to 2 seconds (200 × 10 ms) to see that the connection does close once the
  // completion returns.
  for (int i = 0; i < 200 && !*clientClosed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(*clientClosed);
}

TEST_F(Upload, MultipartDataIsSentAsGiven) {
  LoopbackServer server(testnet::Reply(testnet::Ok("")));
  const char data[] = {'x', '\0', 'y'};
  Probe probe;
  // Multipart data goes out byte for byte, including the embedded zero, with no conversion and no
  // extra terminator.
  probe.Upload(server.Url("/m").c_str(), data, sizeof data, CVelUpLoad::kMultipart);
  ASSERT_TRUE(probe.WaitDone());
  EXPECT_EQ(probe.succeededAtCompletion, 1);
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].HasHeader("Content-Type: multipart/form-data"));
  EXPECT_EQ(requests[0].body, std::string(data, sizeof data));
}

// A feedback URL on https:// is posted over TLS to a verified server only.
TEST_F(Upload, AnHttpsUrlIsPostedOnlyToAVerifiedServer) {
  const testnet::TestCertificates& certs = testnet::TestCertificates::Get();
  ASSERT_TRUE(certs.ok);
  {
    plat::RegKey key;
    ASSERT_EQ(key.Create(plat::HKEY_LOCAL_MACHINE, plat::kInternetSettingsKey), plat::ERROR_SUCCESS);
    plat::RegSetString(key.Get(), plat::kInternetCaFileValue, onlinetest::W(certs.caFile));
  }
  const std::u16string form = u"body=hi";
  for (bool verified : {true, false}) {
    SCOPED_TRACE(verified ? "verified" : "self-signed");
    testnet::TlsServer server(testnet::TlsReply(testnet::Ok("thanks")), verified ? certs.good : certs.selfSigned);
    Probe probe;
    // 16 bytes is "body=hi" plus its terminator in UTF-16 (8 units × 2).
    probe.Upload(server.Url("/bytrove/AutoFeedback.asp").c_str(), form.c_str(), 16, CVelUpLoad::kFormText);
    ASSERT_TRUE(probe.WaitDone());
    // Against the self-signed certificate the upload fails, and the server never sees a request.
    EXPECT_EQ(probe.succeededAtCompletion, verified ? 1 : 0);
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), verified ? 1u : 0u);
    if (verified) {
      EXPECT_EQ(requests[0].Line(), "POST /bytrove/AutoFeedback.asp HTTP/1.0");
      EXPECT_EQ(requests[0].body, std::string("body=hi") + '\0');
    }
  }
}

TEST_F(Upload, NoBodyFailsWithoutAnyConnection) {
  LoopbackServer server(testnet::Reply(testnet::Ok("")));
  const char16_t text[] = u"x";
  struct Case {
    const void* data;
    std::uint32_t size;
    std::int32_t kind;
  } cases[] = {{text, 4, CVelUpLoad::kNoBody}, {nullptr, 4, CVelUpLoad::kFormText}, {text, 0, CVelUpLoad::kFormText},
               {text, 4, 7}};
  for (const Case& c : cases) {
    Probe probe;
    probe.Upload(server.Url("/").c_str(), c.data, c.size, c.kind);
    ASSERT_TRUE(probe.WaitDone());
    EXPECT_EQ(probe.succeededAtCompletion, 0);
  }
  EXPECT_EQ(server.Connections(), 0);
}

TEST_F(Upload, AFormLongerThanTheGivenSizeIsNotStored) {
  // The caller's size must hold the converted text; writing past it would
  // overrun the buffer.
  const std::u16string form = u"\u4e2d\u6587abc";  // 7 bytes in GBK + zero
  Probe probe;
  // Five UTF-16 units become 7 GBK bytes, and 7 leaves no room for the zero. The body is refused
  // and the kind drops to kNoBody, which makes a later Upload fail without connecting, as the
  // previous test shows.
  probe.SetBody(form.c_str(), 7, CVelUpLoad::kFormText);
  EXPECT_EQ(probe.BodyLength(), 0u);
  EXPECT_EQ(probe.BodyKind(), CVelUpLoad::kNoBody);
  probe.SetBody(form.c_str(), 8, CVelUpLoad::kFormText);
  EXPECT_EQ(probe.BodyLength(), 8u);
  EXPECT_EQ(probe.BodyKind(), CVelUpLoad::kFormText);
}

TEST_F(Upload, AServerThatResetsBeforeAnsweringIsAFailure) {
  // Resets the connection before any reply is written.
  LoopbackServer server([](int fd, const testnet::Request&, const std::atomic<bool>&) { testnet::Reset(fd); });
  const std::u16string form = u"a=1";
  Probe probe;
  probe.Upload(server.Url("/").c_str(), form.c_str(), 8, CVelUpLoad::kFormText);
  ASSERT_TRUE(probe.WaitDone());
  EXPECT_EQ(probe.succeededAtCompletion, 0);
}

// The outcome is whether the request went out and a well-formed answer
// came back; a server that never answers ends the upload by time-out.
TEST_F(Upload, HostileServersEndTheUpload) {
  // Shortens the default time-outs so the silent case ends well before WaitDone's limit.
  plat::SetInternetDefaultTimeouts(2000, 300);
  struct Case {
    const char* name;
    LoopbackServer::Handler handler;
    int succeeded;
  };
  const Case cases[] = {
      {"silent",
       [](int, const testnet::Request&, const std::atomic<bool>& stopping) {
         // Stays silent for up to 3 seconds, or until the server shuts down.
         for (int i = 0; i < 300 && !stopping; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
       },
       0},
      {"garbage", testnet::Reply(std::string(5000, '\x07')), 0},
      {"slow answer",
       [](int fd, const testnet::Request&, const std::atomic<bool>&) {
         // A complete status line sent one byte every 10 ms is slow but well formed, so the upload
         // succeeds.
         for (char c : std::string("HTTP/1.0 200 OK\r\n\r\n")) {
           std::this_thread::sleep_for(std::chrono::milliseconds(10));
           testnet::SendText(fd, std::string(1, c));
         }
       },
       1},
  };
  const std::u16string form = u"a=1";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server(c.handler);
    Probe probe;
    probe.Upload(server.Url("/").c_str(), form.c_str(), 8, CVelUpLoad::kFormText);
    ASSERT_TRUE(probe.WaitDone());
    EXPECT_EQ(probe.succeededAtCompletion, c.succeeded);
    // Every case, including the time-out, completes exactly once.
    EXPECT_EQ(probe.completions, 1);
  }
}

TEST_F(Upload, AnUploadWhileOneRunsStartsNothing) {
  plat::Event release(true);
  LoopbackServer server([&](int fd, const testnet::Request&, const std::atomic<bool>& stopping) {
    while (!stopping && !release.Wait(10)) {
    }
    testnet::SendText(fd, testnet::Ok(""));
  });
  const std::u16string first = u"first=1", second = u"second=2";
  Probe probe;
  probe.Upload(server.Url("/").c_str(), first.c_str(), 16, CVelUpLoad::kFormText);
  while (server.Requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  probe.Upload(server.Url("/").c_str(), second.c_str(), 16, CVelUpLoad::kFormText);
  release.Set();
  ASSERT_TRUE(probe.WaitDone());
  // Leaves time for a second completion to show up, had the second call started anything.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(probe.completions, 1);
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].body, std::string("first=1") + '\0');
}

TEST(UploadText, UrlEncodeValue) {
  // Space, &, % and + are escaped with lowercase hex; = and ? are kept. # is escaped. Non-ASCII
  // text and CR LF pass through unchanged.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"a b&c", u"a%20b%26c"},
      {u"50%+1", u"50%25%2b1"},
      {u"#=?", u"%23=?"},
      {u"\u4e2d\r\n", u"\u4e2d\r\n"},
      {u"", u""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(UrlEncodeValue(in), out);
}

TEST(UploadText, GetHostFromUrl) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"http://feedback.example/bytrove/AutoFeedback.asp", u"feedback.example"},
      {u"http://host:8080/x", u"host:8080"},
      {u"http://host", u"host"},
      {u"http://", u""},
      {u"https://secure.example/x", u"https:"},
      {u"HTTP://upper/x", u"HTTP:"},
      {u"x http://y/", u"x http:"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(GetHostFromUrl(in), out);
}

}  // namespace
