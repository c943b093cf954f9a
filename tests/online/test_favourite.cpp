// Bookmark lists: reading the tree, lookups, and updates from a server of
// the test's own named by the registry.
#include "online/CVelFavourite.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "online/ServerSettings.h"
#include "platform/base/Sync.h"
#include "platform/net/InternetSettings.h"
#include "tests/online/OnlineFixture.h"
#include "tests/platform/net/TlsServer.h"
#include "tests/platform/net/LoopbackServer.h"

using testnet::LoopbackServer;

namespace {

// Test double for the list: it counts each download completion and sets an event so a test can
// block until the worker has finished. The base OnDownloadComplete runs first, so whatever the
// base does on completion is done before any waiter wakes.
class List : public CVelFavourite {
 public:
  // Gives up any transfer still running while this object, and the event the override sets, still
  // exist.
  ~List() override { AbandonTransfer(); }
  void OnDownloadComplete() override {
    CVelFavourite::OnDownloadComplete();
    ++completions;
    done.Set();
  }
  // Waits a bounded time (20000) and returns false on expiry, so a stalled transfer fails the test
  // instead of hanging it.
  bool WaitDone() { return done.Wait(20000); }
  std::atomic<int> completions{0};
  // WaitDone never resets this; a test that waits more than once must call Reset before each new
  // request, as the lookup test does.
  plat::Event done{false};
};

// Builds a list document: XML declaration, the expected root element, a Version element carrying
// the given number, then the body, with CRLF line ends. For example, ListFile(3, "") gives the
// declaration, the root, <Version value="3"/> and the closing tag.
std::string ListFile(int version, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Bytrove>\r\n<Version value=\"" + std::to_string(version) +
         "\"/>\r\n" + body + "</Bytrove>\r\n";
}

// The tree as text: groups as name{...}, links as id:title, in sibling order.
std::string Dump(const CVelFavouriteNode* node) {
  // Walks one sibling chain and recurses into the children of each group. A node with id 0 is a
  // group; for example, News holding link 2 titled N1 prints as "News{2:N1}", and a group with no
  // children prints as "Empty{}".
  std::string out;
  for (; node; node = node->nextSibling) {
    // Each UTF-16 unit is narrowed to one char, which is readable only for the ASCII titles these
    // tests use.
    std::string name(node->name.begin(), node->name.end());
    if (!out.empty()) out += ' ';
    out += node->id == 0 ? name + "{" + Dump(node->firstChild) + "}" : std::to_string(node->id) + ":" + name;
  }
  return out;
}

std::u16string Address(CVelFavourite& list, int id) {
  char16_t buffer[256] = {};
  return list.GetAddress(id, buffer, 256) ? buffer : u"<none>";
}

class Favourite : public onlinetest::DeviceRoot {
 protected:
  void PointUpdateServerAt(const LoopbackServer& server) {
    plat::RegKey key;
    ASSERT_EQ(key.Create(plat::HKEY_LOCAL_MACHINE, kServerSettingsKey), plat::ERROR_SUCCESS);
    ASSERT_EQ(plat::RegSetString(key.Get(), kUpdateServerValue, onlinetest::W("http://" + server.HostPort())), plat::ERROR_SUCCESS);
  }
};

// Numbering trace: at the top level, News and Empty come before One and Two. Inside News, Deep
// comes first, so D=1, then N1=2 and N2=3. Empty holds nothing, then One=4 and Two=5.
TEST_F(Favourite, GroupsComeFirstOnEveryLevelAndLinksAreNumberedInLoadOrder) {
  WriteDeviceFile(u"\\d\\Favourite.xml",
                  ListFile(3,
                           "<a href=\"http://one/\">One</a>\r\n"
                           "<Group name=\"News\"><a href=\"http://n1/\">N1</a><Group name=\"Deep\"><a href=\"http://d/\">D</a></Group>"
                           "<a href=\"http://n2/\">N2</a></Group>\r\n"
                           "<a href=\"http://two/\">Two</a>\r\n"
                           "<Group name=\"Empty\"></Group>\r\n"));
  List list;
  list.Open(u"\\d\\Favourite.xml");
  EXPECT_EQ(list.GetVersion(), 3);
  // Groups are read (and numbered) before the links of their level.
  EXPECT_EQ(Dump(list.Root()), "News{Deep{1:D} 2:N1 3:N2} Empty{} 4:One 5:Two");
  // The next id is one past the last link: five links give 6.
  EXPECT_EQ(list.GetNextId(), 6);
  EXPECT_EQ(Address(list, 1), u"http://d/");
  EXPECT_EQ(Address(list, 5), u"http://two/");
  EXPECT_EQ(Address(list, 0), u"<none>");  // groups are not links
  // Id 6 is only the next free id; nothing carries it yet.
  EXPECT_EQ(Address(list, 6), u"<none>");

  // Prefilled with '#' so that any write, even a lone terminating zero, would show.
  char16_t small[5] = {u'#', u'#', u'#', u'#', u'#'};
  EXPECT_EQ(list.GetAddress(4, small, 5), 12);  // "http://one/" + zero does not fit
  // Nothing was written: no partial address and no terminator.
  EXPECT_EQ(small[0], u'#');

  // Reloading numbers from 1 again.
  EXPECT_TRUE(list.Load(u"\\d\\Favourite.xml"));
  // If numbering continued from the first load, this would be 11; 6 shows that ids start again at
  // 1.
  EXPECT_EQ(list.GetNextId(), 6);
}

// Opens a version-4 list first, so the loop can show that a failed Load clears the tree and resets
// the next id but leaves the version from the earlier load.
TEST_F(Favourite, AFileThatDoesNotLoadGivesAnEmptyTreeAndKeepsTheVersion) {
  WriteDeviceFile(u"\\d\\Favourite.xml", ListFile(4, "<a href=\"x\">X</a>"));
  List list;
  list.Open(u"\\d\\Favourite.xml");
  ASSERT_EQ(list.GetVersion(), 4);
  WriteDeviceFile(u"\\d\\NoVersion.xml", "<Bytrove><a href=\"x\">X</a></Bytrove>");
  // A missing file and a file without a Version element both make Load fail.
  for (const char16_t* path : {u"\\d\\Missing.xml", u"\\d\\NoVersion.xml"}) {
    EXPECT_FALSE(list.Load(path));
    EXPECT_EQ(list.Root(), nullptr);
    EXPECT_EQ(list.GetNextId(), 1);
    EXPECT_EQ(list.GetVersion(), 4);
  }
  // A root of another name keeps its version but yields no items.
  WriteDeviceFile(u"\\d\\Other.xml", "<Other><Version value=\"9\"/><a href=\"x\">X</a></Other>");
  // A different root still counts as loaded: its version is read but no links or groups are taken
  // from it.
  EXPECT_TRUE(list.Load(u"\\d\\Other.xml"));
  EXPECT_EQ(list.Root(), nullptr);
  EXPECT_EQ(list.GetVersion(), 9);
}

TEST_F(Favourite, NestingDeeperThanTheLimitIsNotEntered) {
  std::string body;
  // 5000 nested groups put the single link far below kMaxGroupDepth.
  for (int i = 0; i < 5000; ++i) body += "<Group name=\"g\">";
  body += "<a href=\"deep\">deep</a>";
  for (int i = 0; i < 5000; ++i) body += "</Group>";
  WriteDeviceFile(u"\\d\\Deep.xml", ListFile(1, body));
  List list;
  list.Open(u"\\d\\Deep.xml");
  int depth = 0;
  // Each level holds exactly one group, so following firstChild counts the group levels that were
  // kept.
  for (const CVelFavouriteNode* n = list.Root(); n; n = n->firstChild) ++depth;
  EXPECT_EQ(depth, CVelFavourite::kMaxGroupDepth);
  // The link inside the deepest group is never reached, so no id is handed out.
  EXPECT_EQ(list.GetNextId(), 1);
}

TEST_F(Favourite, UpdateServerComesFromTheRegistry) {
  EXPECT_EQ(GetUpdateServer(), kDefaultUpdateServer);
  EXPECT_EQ(GetFeedbackServer(), kDefaultFeedbackServer);
  EXPECT_NE(GetUpdateServer(), GetFeedbackServer());
  plat::RegKey key;
  ASSERT_EQ(key.Create(plat::HKEY_LOCAL_MACHINE, kServerSettingsKey), plat::ERROR_SUCCESS);
  // The update value has surrounding spaces that are trimmed away. The empty feedback value falls
  // back to its default.
  plat::RegSetString(key.Get(), kUpdateServerValue, u" 127.0.0.1:8080 ");
  plat::RegSetString(key.Get(), kFeedbackServerValue, u"");
  EXPECT_EQ(GetUpdateServer(), u"127.0.0.1:8080");
  EXPECT_EQ(GetFeedbackServer(), kDefaultFeedbackServer);
  EXPECT_EQ(CVelFavourite::UpdateUrl(12),
            u"https://127.0.0.1:8080/Bytrove/BookMark.asp?ver=3.03 BETA1&OEM=00&version=12");
}

// Only a reply with a higher non-zero version replaces the list; the reply
// file is removed in every case.
TEST_F(Favourite, UpdateReplacesOnlyWithAHigherVersion) {
  struct Case {
    const char* name;
    std::string reply;
    bool replaced;
  };
  // Version 6 is one above the current list's 5; only the "higher" case serves this reply with a
  // complete 200 response.
  const std::string newer = ListFile(6, "<a href=\"http://new/\">New</a>");
  const Case cases[] = {
      {"version 0", testnet::Ok(ListFile(0, "<a href=\"http://new/\">New</a>")), false},
      {"equal", testnet::Ok(ListFile(5, "<a href=\"http://new/\">New</a>")), false},
      {"lower", testnet::Ok(ListFile(4, "<a href=\"http://new/\">New</a>")), false},
      {"no Version", testnet::Ok("<Bytrove><a href=\"http://new/\">New</a></Bytrove>"), false},
      {"not XML", testnet::Ok("<html><body>Server Error"), false},
      {"cut off", "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n" + newer, false},
      {"error page holding a list", "HTTP/1.1 404 Not Found\r\nContent-Length: " + std::to_string(newer.size()) + "\r\n\r\n" + newer, false},
      {"larger than a list may be",
       testnet::Ok(ListFile(6, "<!--" + std::string(CVelDownLoad::kReplyLimit, '-') + "--><a href=\"http://new/\">New</a>")), false},
      {"higher", testnet::Ok(newer), true},
  };
  // Rewritten before every case, because a case that replaces the list changes the file.
  const std::string current = ListFile(5, "<a href=\"http://old/\">Old</a>");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server(testnet::Reply(c.reply));
    PointUpdateServerAt(server);
    WriteDeviceFile(u"\\d\\Favourite.xml", current);
    List list;
    list.Open(u"\\d\\Favourite.xml");
    // An argument of 1 reloads the list after a replacement; with 0 the file is replaced but the
    // loaded list is kept, as the next-load test shows.
    list.RequestUpdate(1);
    ASSERT_TRUE(list.WaitDone());
    ASSERT_EQ(server.Requests().size(), 1u);
    // The request carries the loaded list's version, 5.
    EXPECT_EQ(server.Requests()[0].Line(), "GET /Bytrove/BookMark.asp?ver=3.03%20BETA1&OEM=00&version=5 HTTP/1.1");
    EXPECT_EQ(ReadDeviceFile(u"\\d\\Favourite.xml"), c.replaced ? newer : current);
    // Id 1 is the only link in either list, so its address shows which list is loaded in memory.
    EXPECT_EQ(Address(list, 1), c.replaced ? u"http://new/" : u"http://old/");
    EXPECT_EQ(list.GetVersion(), c.replaced ? 6 : 5);
    EXPECT_FALSE(plat::FileExists(u"\\d\\Favourite.xml.tmp"));
    EXPECT_FALSE(plat::FileExists(u"\\d\\Favourite.xml.tmp.tmp"));
  }
}

// An update server named by its https:// base URL is believed only with a
// certificate that verifies against the device's authorities.
TEST_F(Favourite, UpdatesOverHttpsOnlyFromAVerifiedServer) {
  const testnet::TestCertificates& certs = testnet::TestCertificates::Get();
  ASSERT_TRUE(certs.ok);
  {
    plat::RegKey key;
    ASSERT_EQ(key.Create(plat::HKEY_LOCAL_MACHINE, plat::kInternetSettingsKey), plat::ERROR_SUCCESS);
    // Points the device's trusted authorities at the test CA, so only the server using certs.good
    // can verify.
    plat::RegSetString(key.Get(), plat::kInternetCaFileValue, onlinetest::W(certs.caFile));
  }
  const std::string current = ListFile(5, "<a href=\"http://old/\">Old</a>");
  const std::string newer = ListFile(6, "<a href=\"http://new/\">New</a>");
  for (bool verified : {false, true}) {
    SCOPED_TRACE(verified ? "verified" : "self-signed");
    testnet::TlsServer server(testnet::TlsReply(testnet::Ok(newer)), verified ? certs.good : certs.selfSigned);
    plat::RegKey key;
    ASSERT_EQ(key.Create(plat::HKEY_LOCAL_MACHINE, kServerSettingsKey), plat::ERROR_SUCCESS);
    plat::RegSetString(key.Get(), kUpdateServerValue, onlinetest::W(server.Base()));
    WriteDeviceFile(u"\\d\\Favourite.xml", current);
    List list;
    list.Open(u"\\d\\Favourite.xml");
    list.RequestUpdate(1);
    ASSERT_TRUE(list.WaitDone());
    EXPECT_EQ(ReadDeviceFile(u"\\d\\Favourite.xml"), verified ? newer : current);
    EXPECT_EQ(list.GetVersion(), verified ? 6 : 5);
    // The self-signed server records no request, so the exchange stops before any HTTP is sent.
    EXPECT_EQ(server.Requests().size(), verified ? 1u : 0u);
    EXPECT_FALSE(plat::FileExists(u"\\d\\Favourite.xml.tmp"));
  }
}

TEST_F(Favourite, WithoutReloadTheNewFileWaitsForTheNextLoad) {
  const std::string newer = ListFile(6, "<a href=\"http://new/\">New</a>");
  LoopbackServer server(testnet::Reply(testnet::Ok(newer)));
  PointUpdateServerAt(server);
  WriteDeviceFile(u"\\d\\Favourite.xml", ListFile(5, "<a href=\"http://old/\">Old</a>"));
  List list;
  list.Open(u"\\d\\Favourite.xml");
  // 0 means no reload: the new file is on disk, but id 1 still resolves to the old address.
  list.RequestUpdate(0);
  ASSERT_TRUE(list.WaitDone());
  EXPECT_EQ(ReadDeviceFile(u"\\d\\Favourite.xml"), newer);
  EXPECT_EQ(Address(list, 1), u"http://old/");
}

// Lookups on one thread while updates replace and reload the list on the
// worker: every address read is one list's or the other's, whole.
TEST_F(Favourite, LookupsDuringUpdatesNeverSeeATornList) {
  std::atomic<int> version{10};
  // Each request raises the version (11, 12, ...), so every reply is newer and replaces the list.
  // Link hosts alternate by parity: 11 gives v1 and 12 gives v0. Link i has path /i and gets id
  // i+1.
  LoopbackServer server([&](int fd, const testnet::Request&, const std::atomic<bool>&) {
    int v = ++version;
    std::string links;
    for (int i = 0; i < 50; ++i) links += "<a href=\"http://v" + std::to_string(v % 2) + "/" + std::to_string(i) + "\">L</a>";
    testnet::SendText(fd, testnet::Ok(ListFile(v, links)));
  });
  PointUpdateServerAt(server);
  WriteDeviceFile(u"\\d\\Favourite.xml", ListFile(1, "<a href=\"http://v1/0\">L</a>"));
  List list;
  list.Open(u"\\d\\Favourite.xml");

  std::atomic<bool> stop{false};
  std::atomic<int> bad{0}, reads{0};
  std::thread reader([&] {
    while (!stop) {
      char16_t buffer[64];
      // Cycles through ids 1 to 50. The initial list has only id 1, so other ids return 0 and are
      // skipped until the first update lands.
      int id = 1 + reads % 50;
      if (list.GetAddress(id, buffer, 64) > 0) {
        std::u16string a(buffer);
        std::u16string tail = onlinetest::W("/" + std::to_string(id - 1));
        // A correct read matches its id's path under either host. Anything else is text torn
        // between two lists.
        if (!(a == u"http://v0" + tail || a == u"http://v1" + tail)) ++bad;
      }
      ++reads;
    }
  });
  for (int i = 0; i < 10; ++i) {
    // Reset before each request, so WaitDone waits for this update and not an earlier completion.
    list.done.Reset();
    list.RequestUpdate(1);
    ASSERT_TRUE(list.WaitDone());
  }
  stop = true;
  reader.join();
  EXPECT_EQ(bad, 0);
  EXPECT_GT(reads, 0);
  // The final list holds 50 links, so the next id is 51.
  EXPECT_EQ(list.GetNextId(), 51);
}

}  // namespace
