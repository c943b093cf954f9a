// The HTTP client against servers of the test's own on 127.0.0.1.
#include "platform/net/Internet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <filesystem>

#include "platform/base/Thread.h"
#include "platform/fs/DeviceFs.h"
#include "platform/net/InternetSettings.h"
#include "platform/registry/Registry.h"
#include "tests/platform/net/LoopbackServer.h"
#include "tests/platform/net/TlsServer.h"

using testnet::LoopbackServer;

namespace {

// Drives the HTTP client API (session, connection and request handles) against loopback and TLS
// test servers that record every request they receive. SetUp clears the proxy environment
// variables, resets the default timeouts and gives each test an empty registry under a temporary
// device root, because proxies, timeouts, the CA file and speed limits all come from those
// settings. Fetch runs the common path: InternetOpen, InternetOpenUrl, an optional status query,
// reads in 333-byte pieces until a zero-length read, and closing both handles. The tests then
// compare what the server saw with what the client returned, covering redirects, proxies, TLS
// verification, time-outs and refused calls. W widens ASCII text by copying each char into a
// char16_t.
std::u16string W(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// These variables are cleared around each test, so the host's environment cannot send these
// requests through a proxy.
constexpr const char* kProxyVariables[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY", "all_proxy", "ALL_PROXY"};

class Internet : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kProxyVariables) ::unsetenv(name);
    // Zeros are the baseline in both SetUp and TearDown, so timeouts set by one test do not carry
    // into the next.
    plat::SetInternetDefaultTimeouts(0, 0);
    char pattern[] = "/tmp/bytrove-internet-XXXXXX";
    root_ = ::mkdtemp(pattern);
    plat::SetDeviceRootForTest(root_);
    plat::ResetRegistryForTest();
  }
  void TearDown() override {
    for (const char* name : kProxyVariables) ::unsetenv(name);
    plat::SetInternetDefaultTimeouts(0, 0);
    plat::ResetRegistryForTest();
    plat::SetDeviceRootForTest("");
    std::filesystem::remove_all(root_);
  }

  // Writes a string value under the internet settings key, creating the key if needed. An ASSERT
  // in this helper only returns from the helper, so the calling test carries on.
  static void SetDeviceString(const char16_t* name, const std::string& value) {
    plat::RegKey key;
    ASSERT_EQ(key.Create(plat::HKEY_LOCAL_MACHINE, plat::kInternetSettingsKey), plat::ERROR_SUCCESS);
    ASSERT_EQ(plat::RegSetString(key.Get(), name, W(value)), plat::ERROR_SUCCESS);
  }
  // Same as SetDeviceString but for DWORD values, such as the speed-floor settings.
  static void SetDeviceNumber(const char16_t* name, std::uint32_t value) {
    plat::RegKey key;
    ASSERT_EQ(key.Create(plat::HKEY_LOCAL_MACHINE, plat::kInternetSettingsKey), plat::ERROR_SUCCESS);
    ASSERT_EQ(plat::RegSetDword(key.Get(), name, value), plat::ERROR_SUCCESS);
  }
  std::string root_;

  // Opens the URL; the body read in odd-sized pieces, and whether every read
  // succeeded. False from the open.
  static bool Fetch(const std::u16string& url, std::string& body, bool& readOk, int* status = nullptr,
                    plat::InternetAccess access = plat::InternetAccess::Direct) {
    plat::HInternet session = plat::InternetOpen(u"Zumora", access);
    // kInternetFlagReload is passed on every fetch; the first test checks that it produces
    // Cache-Control: no-cache.
    plat::HInternet request = plat::InternetOpenUrl(session, url, {}, plat::kInternetFlagReload);
    body.clear();
    readOk = false;
    if (request == nullptr) {
      plat::InternetCloseHandle(session);
      return false;
    }
    if (status) *status = plat::HttpQueryStatusCode(request);
    char buf[333];
    std::uint32_t n = 0;
    while ((readOk = plat::InternetReadFile(request, buf, sizeof buf, n)) && n > 0) body.append(buf, n);
    EXPECT_TRUE(plat::InternetCloseHandle(request));
    EXPECT_TRUE(plat::InternetCloseHandle(session));
    return true;
  }
};

TEST_F(Internet, SendsAGetWithAgentAndNoCacheAndReadsTheBody) {
  // A 404 with a chunked body is still a successful open: the status is handed back, not turned
  // into a failure.
  LoopbackServer server(testnet::Reply("HTTP/1.1 404 Not Found\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nnope\r\n0\r\n\r\n"));
  std::string body;
  bool readOk;
  int status = 0;
  ASSERT_TRUE(Fetch(server.Url("/Bytrove/BookMark.asp?ver=3.03 BETA1&OEM=00&version=7"), body, readOk, &status));
  EXPECT_TRUE(readOk);
  EXPECT_EQ(body, "nope");
  EXPECT_EQ(status, 404);
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // The space in the query reaches the server as %20; the rest of the URL is sent as given.
  EXPECT_EQ(requests[0].Line(), "GET /Bytrove/BookMark.asp?ver=3.03%20BETA1&OEM=00&version=7 HTTP/1.1");
  EXPECT_TRUE(requests[0].HasHeader("User-Agent: Zumora"));
  EXPECT_TRUE(requests[0].HasHeader("Host: " + server.HostPort()));
  EXPECT_TRUE(requests[0].HasHeader("Cache-Control: no-cache"));
}

TEST_F(Internet, FollowsRedirectsUpToTheLimit) {
  LoopbackServer target(testnet::Reply(testnet::Ok("arrived")));
  LoopbackServer hop(testnet::Reply("HTTP/1.1 302 Found\r\nLocation: http://" + target.HostPort() + "/end\r\nContent-Length: 0\r\n\r\n"));
  std::string body;
  bool readOk;
  // The 302 points at another server's /end; the client follows it, and the body is the target's.
  ASSERT_TRUE(Fetch(hop.Url("/start"), body, readOk));
  EXPECT_EQ(body, "arrived");
  EXPECT_EQ(target.Requests().at(0).Line(), "GET /end HTTP/1.1");

  // A relative Location leads back to the same server forever. The open fails after the first
  // request plus kInternetMaxRedirects followed ones.
  LoopbackServer loop(testnet::Reply("HTTP/1.1 301 Moved\r\nLocation: /again\r\nContent-Length: 0\r\n\r\n"));
  EXPECT_FALSE(Fetch(loop.Url("/"), body, readOk));
  EXPECT_EQ(loop.Requests().size(), static_cast<std::size_t>(plat::kInternetMaxRedirects + 1));

  // A redirect to a scheme the client does not speak is handed back as the
  // response (without its body).
  LoopbackServer away(testnet::Reply("HTTP/1.1 301 Moved\r\nLocation: ftp://x/\r\nContent-Length: 3\r\n\r\nmov"));
  int status = 0;
  ASSERT_TRUE(Fetch(away.Url("/"), body, readOk, &status));
  // The status of the unfollowed redirect itself is what the caller sees.
  EXPECT_EQ(status, 301);
}

TEST_F(Internet, PreconfiguredAccessGoesThroughTheProxyAndDirectNever) {
  LoopbackServer origin(testnet::Reply(testnet::Ok("payload")));
  // The proxy server receives the full absolute URL in its request line, as the check below shows,
  // and still delivers the origin's body.
  LoopbackServer proxy(testnet::Forwarder());
  ::setenv("http_proxy", ("http://" + proxy.HostPort() + "/").c_str(), 1);
  std::string body;
  bool readOk;
  // Preconfigured access reads http_proxy, so this request goes to the proxy.
  ASSERT_TRUE(Fetch(origin.Url("/file"), body, readOk, nullptr, plat::InternetAccess::Preconfigured));
  EXPECT_EQ(body, "payload");
  ASSERT_EQ(proxy.Requests().size(), 1u);
  EXPECT_EQ(proxy.Requests()[0].Line(), "GET http://" + origin.HostPort() + "/file HTTP/1.1");

  // Direct access ignores http_proxy: the proxy count stays at 1, and the origin sees its second
  // request.
  ASSERT_TRUE(Fetch(origin.Url("/file"), body, readOk, nullptr, plat::InternetAccess::Direct));
  EXPECT_EQ(proxy.Requests().size(), 1u);
  EXPECT_EQ(origin.Requests().size(), 2u);

  // A proxy nobody answers fails the open.
  ::setenv("http_proxy", ("127.0.0.1:" + std::to_string(testnet::ClosedPort())).c_str(), 1);
  // The proxy is given as host:port without a scheme, on a port with no listener. The open fails
  // instead of falling back to a direct request.
  EXPECT_FALSE(Fetch(origin.Url("/file"), body, readOk, nullptr, plat::InternetAccess::Preconfigured));
}

TEST_F(Internet, PostsThroughConnectOpenRequestAndSend) {
  LoopbackServer server(testnet::Reply(testnet::Ok("thanks")));
  plat::HInternet session = plat::InternetOpen(u"Zumora", plat::InternetAccess::Preconfigured);
  // The name carries host:port while the port argument is 80. The request still reaches the
  // server, so the port in the name is the one used.
  plat::HInternet connection = plat::InternetConnect(session, W(server.HostPort()), 80, {}, {},
                                                     plat::InternetService::Http, plat::kInternetFlagNoCacheWrite);
  ASSERT_NE(connection, nullptr);
  plat::HInternet request = plat::HttpOpenRequest(connection, u"POST", u"/bytrove/AutoFeedback.asp", u"HTTP/1.0", {},
                                                  plat::kInternetFlagReload);
  ASSERT_NE(request, nullptr);
  const char body[] = "a=1&b=2";
  // sizeof body counts the terminating NUL, so 8 bytes go out, as the Content-Length and body
  // checks below confirm.
  EXPECT_TRUE(plat::HttpSendRequest(request, u"Content-Type: application/x-www-form-urlencoded", body, sizeof body));
  EXPECT_FALSE(plat::HttpSendRequest(request, {}, nullptr, 0));  // a request is sent once
  EXPECT_EQ(plat::HttpQueryStatusCode(request), 200);
  for (plat::HInternet h : {request, connection, session}) EXPECT_TRUE(plat::InternetCloseHandle(h));
  // Closing a handle that is already closed returns false.
  EXPECT_FALSE(plat::InternetCloseHandle(session));

  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Line(), "POST /bytrove/AutoFeedback.asp HTTP/1.0");
  EXPECT_TRUE(requests[0].HasHeader("Content-Type: application/x-www-form-urlencoded"));
  EXPECT_TRUE(requests[0].HasHeader("Content-Length: 8"));
  EXPECT_EQ(requests[0].body, std::string(body, sizeof body));

  // Nobody listening: the connect itself fails.
  session = plat::InternetOpen(u"Zumora", plat::InternetAccess::Direct);
  // With no listener the connect itself returns null, so the failure shows before any request is
  // opened.
  EXPECT_EQ(plat::InternetConnect(session, u"127.0.0.1", testnet::ClosedPort(), {}, {}, plat::InternetService::Http, 0),
            nullptr);
  plat::InternetCloseHandle(session);
}

TEST_F(Internet, HostileServersEndTheTransferWithoutHanging) {
  // The hostile cases below depend on these short limits to end within seconds.
  plat::SetInternetDefaultTimeouts(2000, 300);
  std::string body;
  bool readOk;

  // Silent: accepts, reads the request, never answers -> time-out.
  LoopbackServer silent([](int, const testnet::Request&, const std::atomic<bool>& stopping) {
    while (!stopping) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(Fetch(silent.Url("/"), body, readOk));
  // The silent server has to be given up well within 10 s.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));

  // Slow but steady: a byte every 20 ms is not a time-out.
  LoopbackServer slow([](int fd, const testnet::Request&, const std::atomic<bool>&) {
    testnet::SendText(fd, "HTTP/1.0 200 OK\r\n\r\n");
    for (char c : std::string("trickle")) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      testnet::SendText(fd, std::string(1, c));
    }
  });
  // Each byte arrives 20 ms after the previous one, well under either limit, so the read never
  // times out.
  ASSERT_TRUE(Fetch(slow.Url("/"), body, readOk));
  EXPECT_TRUE(readOk);
  EXPECT_EQ(body, "trickle");

  // Garbage instead of a response.
  LoopbackServer garbage(testnet::Reply(std::string(5000, '\x07')));
  // 5000 bytes without a status line make the head unreadable, so the open fails.
  EXPECT_FALSE(Fetch(garbage.Url("/"), body, readOk));

  // Reset in the middle of a body of declared length.
  LoopbackServer reset([](int fd, const testnet::Request&, const std::atomic<bool>&) {
    testnet::SendText(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nsome");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    testnet::Reset(fd);
  });
  ASSERT_TRUE(Fetch(reset.Url("/"), body, readOk));
  // The reset ends a body declared as 100000 bytes after only 4. Those bytes are kept, but the
  // last read fails.
  EXPECT_FALSE(readOk);
  EXPECT_EQ(body, "some");

  // Endless body: the server sends until it is told to stop; the reader
  // keeps nothing, and the transfer ends when the server closes.
  LoopbackServer endless([](int fd, const testnet::Request&, const std::atomic<bool>&) {
    testnet::SendText(fd, "HTTP/1.0 200 OK\r\n\r\n");
    std::string block(64 * 1024, 'x');
    // 160 blocks of 64 KiB make 10,485,760 bytes, and the reader must count all of them.
    for (int i = 0; i < 160; ++i) {  // 10 MB
      if (!testnet::SendText(fd, block)) return;
    }
  });
  plat::HInternet session = plat::InternetOpen(u"Zumora", plat::InternetAccess::Direct);
  plat::HInternet request = plat::InternetOpenUrl(session, endless.Url("/"), {}, 0);
  ASSERT_NE(request, nullptr);
  char buf[1024];
  std::uint32_t n = 0;
  std::uint64_t total = 0;
  while (plat::InternetReadFile(request, buf, sizeof buf, n) && n > 0) total += n;
  EXPECT_EQ(total, 160u * 64 * 1024);
  plat::InternetCloseHandle(request);
  plat::InternetCloseHandle(session);
}

TEST_F(Internet, AnAbandonedThreadGivesUpItsWaitAtOnce) {
  LoopbackServer silent([](int, const testnet::Request&, const std::atomic<bool>& stopping) {
    while (!stopping) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  std::u16string url = silent.Url("/");
  // finished is shared with the thread, so it outlives the test body even if the thread finishes
  // late.
  auto finished = std::make_shared<plat::Event>(true);
  auto thread = plat::Thread::Create([url, finished] {
    plat::HInternet session = plat::InternetOpen(u"Zumora", plat::InternetAccess::Direct);
    plat::HInternet request = plat::InternetOpenUrl(session, url, {}, 0);  // waits 30 s unless abandoned
    plat::InternetCloseHandle(request);
    plat::InternetCloseHandle(session);
    finished->Set();
    return 0u;
  });
  ASSERT_NE(thread, nullptr);
  while (silent.Connections() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  thread->Abandon();
  // The open has to return and the thread finish within 5 s of Abandon, far short of its own 30 s
  // wait.
  EXPECT_TRUE(finished->Wait(5000));
}

// HTTPS against a server whose authority the device settings name; any
// certificate that does not verify for 127.0.0.1 is refused before a
// request goes out.
TEST_F(Internet, HttpsVerifiesTheServerAgainstTheTrustedAuthorities) {
  const testnet::TestCertificates& certs = testnet::TestCertificates::Get();
  // The certificates come from an external command; if that fails, the test stops with a message
  // instead of reaching a wrong verdict.
  ASSERT_TRUE(certs.ok) << "the openssl command could not make the test certificates";
  testnet::TlsServer good(testnet::TlsReply(testnet::Ok("secret list")), certs.good);
  std::string body;
  bool readOk;
  // Without the extra authority the system's store knows nobody here.
  EXPECT_FALSE(Fetch(good.Url("/list"), body, readOk));
  // A refused handshake sends no request line at all.
  EXPECT_TRUE(good.Requests().empty());

  // Naming the test CA file in the device settings lets the good certificate verify.
  SetDeviceString(plat::kInternetCaFileValue, certs.caFile);
  int status = 0;
  ASSERT_TRUE(Fetch(good.Url("/Bytrove/CheckUpdate.asp?version=3.03 BETA1"), body, readOk, &status));
  EXPECT_TRUE(readOk);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(body, "secret list");
  ASSERT_EQ(good.Requests().size(), 1u);
  EXPECT_EQ(good.Requests()[0].Line(), "GET /Bytrove/CheckUpdate.asp?version=3.03%20BETA1 HTTP/1.1");

  // A POST to a base URL goes over TLS too.
  plat::HInternet session = plat::InternetOpen(u"Zumora", plat::InternetAccess::Direct);
  // The server name is the https base URL plus a slash. The scheme in the name selects TLS, even
  // though the service is Http and the port is the default HTTP port.
  plat::HInternet connection = plat::InternetConnect(session, W(good.Base() + "/"), plat::kInternetDefaultHttpPort, {}, {},
                                                     plat::InternetService::Http, 0);
  ASSERT_NE(connection, nullptr);
  plat::HInternet request = plat::HttpOpenRequest(connection, u"POST", u"/bytrove/AutoFeedback.asp", u"HTTP/1.0", {}, 0);
  EXPECT_TRUE(plat::HttpSendRequest(request, {}, "a=1", 3));
  for (plat::HInternet h : {request, connection, session}) plat::InternetCloseHandle(h);
  ASSERT_EQ(good.Requests().size(), 2u);
  EXPECT_EQ(good.Requests()[1].Line(), "POST /bytrove/AutoFeedback.asp HTTP/1.0");
  EXPECT_EQ(good.Requests()[1].body, "a=1");

  const std::pair<const char*, testnet::TestCertificates::Pair> refused[] = {
      {"self-signed", certs.selfSigned},
      {"signed for another name", certs.wrongName},
  };
  // Both a self-signed certificate and one issued for another name fail through OpenUrl and
  // through Connect, and neither server records a request.
  for (const auto& [what, pair] : refused) {
    SCOPED_TRACE(what);
    testnet::TlsServer wrong(testnet::TlsReply(testnet::Ok("forged")), pair);
    EXPECT_FALSE(Fetch(wrong.Url("/"), body, readOk));
    session = plat::InternetOpen(u"Zumora", plat::InternetAccess::Direct);
    // Connect fails here too, so the certificate check takes place during the connect itself.
    EXPECT_EQ(plat::InternetConnect(session, W(wrong.Base()), 0, {}, {}, plat::InternetService::Http, 0), nullptr);
    plat::InternetCloseHandle(session);
    EXPECT_TRUE(wrong.Requests().empty());
  }
}

// http_proxy and https_proxy with the proxy's credentials in them; hosts in
// no_proxy are reached directly.
TEST_F(Internet, ProxiesOfTheEnvironmentWithCredentialsAndExceptions) {
  LoopbackServer origin(testnet::Reply(testnet::Ok("payload")));
  LoopbackServer proxy(testnet::Forwarder());
  ::setenv("http_proxy", ("http://user:p%40ss@" + proxy.HostPort()).c_str(), 1);
  std::string body;
  bool readOk;
  // The %40 in the proxy URL is decoded to @ before the credentials are sent as Basic
  // authorization.
  ASSERT_TRUE(Fetch(origin.Url("/file"), body, readOk, nullptr, plat::InternetAccess::Preconfigured));
  EXPECT_EQ(body, "payload");
  ASSERT_EQ(proxy.Requests().size(), 1u);
  EXPECT_TRUE(proxy.Requests()[0].HasHeader("Proxy-Authorization: Basic dXNlcjpwQHNz"));  // user:p@ss

  ::setenv("no_proxy", "localhost,127.0.0.1", 1);
  ASSERT_TRUE(Fetch(origin.Url("/file"), body, readOk, nullptr, plat::InternetAccess::Preconfigured));
  EXPECT_EQ(proxy.Requests().size(), 1u);
  EXPECT_EQ(origin.Requests().size(), 2u);
  ::unsetenv("no_proxy");

  // HTTPS through the proxy's tunnel; the certificate is still the origin's.
  const testnet::TestCertificates& certs = testnet::TestCertificates::Get();
  ASSERT_TRUE(certs.ok);
  SetDeviceString(plat::kInternetCaFileValue, certs.caFile);
  testnet::TlsServer secure(testnet::TlsReply(testnet::Ok("tunnelled")), certs.good);
  ::setenv("https_proxy", ("http://user:p%40ss@" + proxy.HostPort()).c_str(), 1);
  // For https the client opens a CONNECT tunnel through the proxy, carrying the same credentials,
  // and verifies the origin's certificate inside that tunnel.
  ASSERT_TRUE(Fetch(secure.Url("/"), body, readOk, nullptr, plat::InternetAccess::Preconfigured));
  EXPECT_EQ(body, "tunnelled");
  ASSERT_EQ(proxy.Requests().size(), 2u);
  EXPECT_EQ(proxy.Requests()[1].Line(), "CONNECT " + secure.HostPort() + " HTTP/1.1");
  EXPECT_TRUE(proxy.Requests()[1].HasHeader("Proxy-Authorization: Basic dXNlcjpwQHNz"));
}

// A server that keeps sending, but too slowly, is given up once it stays
// under the device's floor for the whole window.
TEST_F(Internet, ATransferUnderTheSpeedFloorIsEnded) {
  // The floor is 1000 over a window of 1, in whatever units the settings define. The server below
  // sends one byte every 20 ms, about 50 bytes a second.
  SetDeviceNumber(plat::kInternetLowSpeedLimitValue, 1000);
  SetDeviceNumber(plat::kInternetLowSpeedTimeValue, 1);
  LoopbackServer trickle([](int fd, const testnet::Request&, const std::atomic<bool>& stopping) {
    testnet::SendText(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
    for (int i = 0; i < 500 && !stopping; ++i) {
      if (!testnet::SendText(fd, "x")) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  std::string body;
  // readOk starts true, so a false result can only come from the reads.
  bool readOk = true;
  ASSERT_TRUE(Fetch(trickle.Url("/"), body, readOk));
  EXPECT_FALSE(readOk);
  // At one byte every 20 ms the server would need 10 s for 500 bytes, so fewer than 500 shows the
  // transfer was ended early.
  EXPECT_LT(body.size(), 500u);
}

TEST_F(Internet, RefusesWhatItCannotDo) {
  plat::HInternet session = plat::InternetOpen(u"Zumora", plat::InternetAccess::Direct);
  // Only http URLs open: ftp, text that is not a URL, and a null session all give null.
  EXPECT_EQ(plat::InternetOpenUrl(session, u"ftp://127.0.0.1/", {}, 0), nullptr);
  EXPECT_EQ(plat::InternetOpenUrl(session, u"not a url", {}, 0), nullptr);
  EXPECT_EQ(plat::InternetOpenUrl(nullptr, u"http://127.0.0.1/", {}, 0), nullptr);
  std::uint32_t n = 1;
  char c;
  EXPECT_FALSE(plat::InternetReadFile(session, &c, 1, n));  // a session has no body
  // n is set back to 0 even when the read fails.
  EXPECT_EQ(n, 0u);
  EXPECT_TRUE(plat::InternetCloseHandle(session));
  EXPECT_FALSE(plat::InternetCloseHandle(session));
  // An empty agent name is refused.
  EXPECT_EQ(plat::InternetOpen(u"", plat::InternetAccess::Direct), nullptr);
}

}  // namespace
