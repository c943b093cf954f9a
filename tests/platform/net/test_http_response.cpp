// The response reader on canned byte streams, fed whole and one byte at a
// time, so every framing is also read across buffer boundaries.
#include <gtest/gtest.h>

#include <string>

#include "platform/net/HttpResponse.h"
#include "platform/net/HttpUrl.h"

using plat::http::ResponseReader;

namespace {

// Feeds canned HTTP responses to ResponseReader through a callback that hands out at most step
// bytes per call, then compares the head verdict, status, body and end state with the expected
// values. Read drives the reader in a fixed order: ReadHead first, Status only when the head
// parsed, then ReadBody in 7-byte pieces until it returns 0 for an orderly end or a negative value
// for a broken one. Each table case runs once byte by byte and once whole, so framing is also read
// across buffer boundaries. Later tests cover a failing source, a head that never ends, and the
// URL parser and redirect resolver.
struct Outcome {
  bool head = false;
  int status = 0;
  std::string body;
  bool complete = false;  // the body ended in order
};

// At the end of raw the source returns 0, or -1 when failAtEnd is set, so a closed stream and a
// failing one can be told apart.
Outcome Read(const std::string& raw, std::size_t step, bool failAtEnd = false) {
  std::size_t pos = 0;
  ResponseReader reader([&](char* buffer, std::size_t size) -> long {
    if (pos == raw.size()) return failAtEnd ? -1 : 0;
    // Each piece is the smallest of the reader's room, the step and what is left; with step 1
    // every read yields one byte.
    std::size_t n = std::min({size, step, raw.size() - pos});
    raw.copy(buffer, n, pos);
    pos += n;
    return static_cast<long>(n);
  });
  Outcome out;
  out.head = reader.ReadHead();
  if (!out.head) return out;
  out.status = reader.Status();
  // A 7-byte buffer makes body reads split chunks and lengths at points that do not line up with
  // the framing.
  char buf[7];
  long n;
  while ((n = reader.ReadBody(buf, sizeof buf)) > 0) out.body.append(buf, static_cast<std::size_t>(n));
  // complete is true only when the loop stopped on 0; a negative return marks a broken body.
  out.complete = n == 0;
  return out;
}

// One row of the table: the raw stream and what Read must produce for it.
struct Case {
  const char* name;
  std::string raw;
  bool head;
  int status;
  std::string body;
  bool complete;
};

TEST(HttpResponse, FramingsAndBrokenBodies) {
  // The expected bodies show the reader's rules. Content-Length 5 stops before EXTRA, chunked wins
  // over Content-Length, a 100 head is skipped, 204 drops its stray bytes, and a body cut short
  // still returns the bytes that arrived.
  const Case cases[] = {
      {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloEXTRA", true, 200, "hello", true},
      {"zero length", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", true, 200, "", true},
      {"until close", "HTTP/1.0 404 Not Found\r\n\r\n<html>gone</html>", true, 404, "<html>gone</html>", true},
      {"bare LF lines", "HTTP/1.0 200 OK\nServer: x\n\nbody", true, 200, "body", true},
      {"chunked with extension and trailer",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\nA\r\n, world!!!\r\n0\r\nX-T: 1\r\n\r\n",
       true, 200, "hello, world!!!", true},
      {"chunked wins over length",
       "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: gzip, chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n", true, 200,
       "ab", true},
      {"interim 100 skipped", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok", true,
       201, "ok", true},
      {"204 has no body", "HTTP/1.1 204 No Content\r\n\r\nstray", true, 204, "", true},
      {"folded header", "HTTP/1.1 200 OK\r\nX-A: one\r\n two\r\nContent-Length: 1\r\n\r\nz", true, 200, "z", true},
      // Bodies that break off.
      {"short of its length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhalf", true, 200, "half", false},
      {"closed inside a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nshort", true, 200, "short",
       false},
      {"no last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n", true, 200, "ab", false},
      {"chunk size not hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n0\r\n\r\n", true, 200, "",
       false},
      {"chunk data overruns its size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n", true,
       200, "ab", false},
      // Heads that are refused.
      {"empty stream", "", false, 0, "", false},
      {"garbage", "SSH-2.0-OpenSSH\r\n\r\n", false, 0, "", false},
      {"status not a number", "HTTP/1.1 2x0 OK\r\n\r\n", false, 0, "", false},
      {"HTTP/2 status line", "HTTP/2 200\r\n\r\n", false, 0, "", false},
      {"header without colon", "HTTP/1.1 200 OK\r\nnonsense\r\n\r\n", false, 0, "", false},
      {"space in header name", "HTTP/1.1 200 OK\r\nBad Name: x\r\n\r\n", false, 0, "", false},
      {"lengths disagree", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", false, 0, "", false},
      {"length not a number", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false, 0, "", false},
      {"head cut off", "HTTP/1.1 200 OK\r\nServer: x", false, 0, "", false},
  };
  for (const Case& c : cases) {
    // Step 100000 is longer than every case, so the whole stream arrives in one read.
    for (std::size_t step : {std::size_t{1}, std::size_t{100000}}) {
      SCOPED_TRACE(std::string(c.name) + (step == 1 ? " (byte by byte)" : " (whole)"));
      Outcome out = Read(c.raw, step);
      EXPECT_EQ(out.head, c.head);
      EXPECT_EQ(out.status, c.status);
      EXPECT_EQ(out.body, c.body);
      EXPECT_EQ(out.complete, c.complete);
    }
  }
}

TEST(HttpResponse, AFailingStreamBreaksABodyThatWouldEndAtClose) {
  // Without failAtEnd this body would end cleanly at close. The -1 turns that end into a failure,
  // while the bytes already read are kept.
  Outcome out = Read("HTTP/1.0 200 OK\r\n\r\npartial", 4, /*failAtEnd=*/true);
  EXPECT_EQ(out.body, "partial");
  EXPECT_FALSE(out.complete);
}

TEST(HttpResponse, AnEndlessHeadIsRefusedWithinItsLimit) {
  std::size_t given = 0;
  // The source never ends. After the status line it sends 'a' with a newline at each offset whose
  // remainder mod 50 is 49, up to 1000 bytes per call.
  ResponseReader reader([&](char* buffer, std::size_t size) -> long {
    static const std::string start = "HTTP/1.1 200 OK\r\n";
    std::size_t n = std::min<std::size_t>(size, 1000);
    for (std::size_t i = 0; i < n; ++i) {
      std::size_t at = given + i;
      buffer[i] = at < start.size() ? start[at] : (at % 50 == 49 ? '\n' : 'a');
    }
    given += n;
    return static_cast<long>(n);
  });
  EXPECT_FALSE(reader.ReadHead());
  // given counts the bytes handed out, so the reader must give up within 20000 bytes of kMaxHead
  // instead of reading forever.
  EXPECT_LE(given, ResponseReader::kMaxHead + 20000);
}

TEST(HttpUrl, ParsesOnlyHttpUrls) {
  plat::http::Url url;
  // The scheme is matched without regard to case. User info is dropped, the host keeps its case,
  // spaces are percent-encoded and the fragment is cut off.
  ASSERT_TRUE(plat::http::ParseUrl("HTTP://user@Example.org:8080/a b?q=1 2#frag", url));
  EXPECT_EQ(url.host, "Example.org");
  EXPECT_EQ(url.port, 8080);
  EXPECT_EQ(url.target, "/a%20b?q=1%202");
  // The brackets come off an IPv6 host, and an empty path becomes / before the query.
  ASSERT_TRUE(plat::http::ParseUrl("http://[::1]?x", url));
  EXPECT_EQ(url.host, "::1");
  EXPECT_EQ(url.target, "/?x");
  // Refused: https, other schemes, an empty host, port 0, a port above 65535, a non-numeric port,
  // and text with no scheme.
  for (const char* bad : {"https://example.org/", "ftp://x/", "http:///path", "http://host:0/", "http://host:99999/",
                          "http://host:8a/", "example.org/path"}) {
    EXPECT_FALSE(plat::http::ParseUrl(bad, url)) << bad;
  }
}

TEST(HttpUrl, ResolvesRedirectLocations) {
  plat::http::Url base;
  ASSERT_TRUE(plat::http::ParseUrl("http://h:81/dir/page?x=1", base));
  // Absolute locations pass through unchanged and // takes the base's scheme. A leading / keeps
  // the host and port, and a relative name replaces the last path segment and drops the query.
  EXPECT_EQ(plat::http::ResolveLocation(base, "http://other/x"), "http://other/x");
  EXPECT_EQ(plat::http::ResolveLocation(base, "//other/x"), "http://other/x");
  EXPECT_EQ(plat::http::ResolveLocation(base, "/root"), "http://h:81/root");
  EXPECT_EQ(plat::http::ResolveLocation(base, "next"), "http://h:81/dir/next");
  // A https location is returned as given, even though ParseUrl refuses https; an empty location
  // yields an empty string.
  EXPECT_EQ(plat::http::ResolveLocation(base, "https://secure/"), "https://secure/");
  EXPECT_EQ(plat::http::ResolveLocation(base, ""), "");
}

}  // namespace
