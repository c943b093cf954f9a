// The update and feedback pages on a display (DISPLAY), inside a sheet,
// against servers of the test's own on 127.0.0.1.
#include <gtest/gtest.h>

#include <string>

#include "online/AboutOnline.h"
#include "online/CAboutCheckNew.h"
#include "online/CAboutFeedback.h"
#include "online/ServerSettings.h"
#include "platform/base/Format.h"
#include "platform/controls/PropertySheet.h"
#include "platform/win/Automation.h"
#include "platform/win/Messages.h"
#include "platform/win/Screenshot.h"
#include "platform/win/WindowObject.h"
#include "ui/controls/CVelCeEdit.h"
#include "platform/win/Window.h"
#include "platform/net/InternetSettings.h"
#include "tests/online/OnlineFixture.h"
#include "tests/platform/net/TlsServer.h"
#include "tests/platform/net/LoopbackServer.h"
#include "tests/platform/win/DisplayTest.h"

using testnet::LoopbackServer;

namespace {

// The literal HOST in the download address is left as is by tests that only check for an update;
// the download tests replace it with their server's host and port before storing the reply.
constexpr char kReply[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Bytrove><Version>3.10</Version><Content>新功能</Content>"
    "<DownloadUrl>http://HOST/files/Bytrove310.cab</DownloadUrl></Bytrove>\n";

// Routes by path: the check gets `reply`, the file request `file`.
LoopbackServer::Handler Site(std::string reply, std::string file) {
  // The lambda holds its own copies of both strings, so the handler stays usable after Site
  // returns; it ignores the stopping flag and answers each request with exactly one send.
  return [reply, file](int fd, const testnet::Request& request, const std::atomic<bool>&) {
    const std::string line = request.Line();
    // Any request whose line mentions CheckUpdate.asp is taken as the update check; every other
    // request, such as the file download, gets `file`.
    testnet::SendText(fd, line.find("CheckUpdate.asp") != std::string::npos ? reply : file);
  };
}

// Adds to the device root fixture a way to point the online pages at a server through the registry
// and a way to drive a page inside a modal sheet.
class AboutPages : public onlinetest::DeviceRoot {
 protected:
  void SetUp() override {
    // Checked before the base SetUp, so a run without a display can leave root_ empty, and
    // TearDown tests root_ before undoing the base.
    REQUIRE_DISPLAY();
    onlinetest::DeviceRoot::SetUp();
  }
  void TearDown() override {
    // Both hooks are cleared because lambdas set by a test capture that test's locals by reference
    // and would dangle in the next test.
    CAboutCheckNew::SetFolderChooser({});  // never the real dialog after a test
    plat::SetDialogHookForTest({});
    if (!root_.empty()) onlinetest::DeviceRoot::TearDown();
  }
  void PointServer(const char16_t* value, const std::string& hostPort) {
    plat::RegKey key;
    ASSERT_EQ(key.Create(plat::HKEY_LOCAL_MACHINE, kServerSettingsKey), plat::ERROR_SUCCESS);
    ASSERT_EQ(plat::RegSetString(key.Get(), value, onlinetest::W("http://" + hostPort)), plat::ERROR_SUCCESS);
  }
  // Runs a sheet with the page and hands it to `drive` while it shows.
  void RunPage(plat::PropertyPage& page, const std::function<void(plat::PropertySheet&)>& drive) {
    // The page is added by pointer and taken out again after the modal loop, so once RunPage
    // returns the page object is in no sheet.
    plat::PropertySheet sheet;
    sheet.AddPage(&page);
    // The hook runs inside DoModal. It pumps messages until the page is shown, then runs `drive`,
    // then presses Cancel to end DoModal. A failed ASSERT inside `drive` returns only from
    // `drive`, so Cancel still runs and the test never hangs on an open sheet.
    plat::SetDialogHookForTest([&](plat::Dialog& d) {
      // The hook is only ever installed for this sheet, so the dialog it receives is taken to be
      // it.
      auto& s = static_cast<plat::PropertySheet&>(d);
      wintest::PumpUntil([&] { return page.WasShown(); });
      drive(s);
      s.PressCancel();
    });
    sheet.DoModal();
    sheet.RemovePage(&page);
  }
  // These three read a control by its dialog id: its text, whether it is visible and whether it is
  // enabled.
  static std::u16string Text(plat::Dialog& page, int id) { return plat::GetWindowText(page.GetDlgItem(id)); }
  static bool Shown(plat::Dialog& page, int id) { return plat::IsWindowVisible(page.GetDlgItem(id)); }
  static bool Enabled(plat::Dialog& page, int id) { return plat::IsWindowEnabled(page.GetDlgItem(id)); }
};

// With no stored notes file, the page reports an unknown version, asks the user to run a check,
// and hides the download button.
TEST_F(AboutPages, WithoutStoredNotesThePageAsksForACheck) {
  CAboutCheckNew page;
  RunPage(page, [&](plat::PropertySheet&) {
    EXPECT_EQ(page.GetNotesPath(), u"\\WhatNew.xml");
    EXPECT_EQ(Text(page, CAboutCheckNew::kIdVersion), u"新版本版本号为：未知");
    EXPECT_EQ(Text(page, CAboutCheckNew::kIdNotes), u"点击“检查更新”下载新版本说明");
    EXPECT_FALSE(Shown(page, CAboutCheckNew::kIdDownload));
    EXPECT_EQ(Text(page, CAboutCheckNew::kIdCheck), u"检查更新");
  });
}

// Maps the control's window handle back to its C++ object. dynamic_cast yields nullptr when the
// control is no CVelCeEdit, which callers ASSERT against.
CVelCeEdit* Box(plat::Dialog& page, int id) {
  return dynamic_cast<CVelCeEdit*>(plat::WindowObjectFromHandle(page.GetDlgItem(id)));
}
// True once the top line plus the visible line count reaches the total. For example, with 41 lines
// and 10 visible, a top line of 31 gives 31 + 10 >= 41.
bool ShowsLastLine(CVelCeEdit& box) { return box.TopLine() + box.VisibleLines() >= box.LineCount(); }

TEST_F(AboutPages, LongReleaseNotesScrollToTheirLastLineByKeysAndByTheBar) {
  std::string content;
  // Forty numbered lines plus a final unnumbered line give 41 lines, more than the box can show,
  // so it needs a scroll bar.
  for (int k = 1; k <= 40; ++k) content += "第" + std::to_string(k) + "行：修正了一些问题\n";
  WriteDeviceFile(u"\\WhatNew.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Bytrove><Version>3.10</Version><Content>" +
                                        content + "最后一行</Content></Bytrove>\n");
  CAboutCheckNew page;
  bool bar = false, startsAtTop = false, byKeys = false, byBar = false;
  RunPage(page, [&](plat::PropertySheet&) {
    CVelCeEdit* notes = Box(page, CAboutCheckNew::kIdNotes);
    ASSERT_NE(notes, nullptr);
    // A predicate that never holds turns PumpUntil into a plain 100 ms message pump. This gives
    // the box time to lay out before its bar and top line are read.
    wintest::PumpUntil([] { return false; }, 100);
    bar = notes->HasScrollBar();
    startsAtTop = notes->TopLine() == 0;
    plat::SetFocus(notes->GetHwnd());
    // Page Down is sent at most 12 times and stops early once the last line is visible. The keys
    // are handled by the message loop, so the next line pumps until the result shows.
    for (int k = 0; k < 12 && !ShowsLastLine(*notes); ++k) plat::SendKey(plat::VK_NEXT);
    wintest::PumpUntil([&] { return ShowsLastLine(*notes); }, 2000);
    byKeys = ShowsLastLine(*notes);
    // Only when the environment variable names a folder, a picture of screen 0 is saved there; it
    // has no effect on the outcome.
    if (const char* dir = std::getenv("BYTROVE_DOCS_DIR")) {
      wintest::PumpUntil([] { return false; }, 200);
      if (auto shot = plat::CaptureScreen(0)) plat::SavePng(*shot, std::string(dir) + "/release-notes.png");
    }
    // Back to the top by keys, then down by dragging the thumb.
    for (int k = 0; k < 12; ++k) plat::SendKey(plat::VK_PRIOR);
    // The drag below must start from the top, where the thumb sits at the upper end of the bar.
    wintest::PumpUntil([&] { return notes->TopLine() == 0; }, 2000);
    // The press lands at the bar's horizontal middle, 3 pixels below its top, which is on the
    // thumb. The release is 40 pixels below the bar's bottom, past its end, so the drag should
    // carry the thumb to the bottom. Both points are converted from client to screen coordinates
    // for the input calls.
    plat::Rect b = notes->ScrollBarRect();
    plat::Point from{(b.left + b.right) / 2, b.top + 3}, to{(b.left + b.right) / 2, b.bottom + 40};
    plat::ClientToScreen(notes->GetHwnd(), from);
    plat::ClientToScreen(notes->GetHwnd(), to);
    plat::SendPress(from);
    plat::SendRelease(to);
    wintest::PumpUntil([&] { return ShowsLastLine(*notes); }, 2000);
    byBar = ShowsLastLine(*notes);
  });
  // The flags are filled while the sheet shows and checked after it has closed.
  EXPECT_TRUE(bar);
  EXPECT_TRUE(startsAtTop);
  EXPECT_TRUE(byKeys);
  EXPECT_TRUE(byBar);
}

TEST_F(AboutPages, TheSuggestionBoxKeepsTheCaretInViewAsItGrows) {
  CAboutFeedback page;
  bool scrolled = false, caretShown = false;
  std::u16string typed;
  RunPage(page, [&](plat::PropertySheet&) {
    CVelCeEdit* box = Box(page, CAboutFeedback::kIdSuggestion);
    ASSERT_NE(box, nullptr);
    plat::SetFocus(box->GetHwnd());
    wintest::PumpUntil([] { return false; }, 50);
    for (int k = 0; k < 12; ++k) {
      // Each line has 17 characters plus the Enter, 18 in all. For example, "line a, 50% done."
      // followed by a newline; 12 lines make 216. The '%' must be stored literally, as the check
      // after the sheet shows.
      plat::SendText(u"line " + std::u16string(1, static_cast<char16_t>(u'a' + k)) + u", 50% done.");
      plat::SendKey(plat::VK_RETURN);
    }
    // Waits up to 3 s until all 12 lines (12 × 18 = 216 characters) have reached the buffer, each
    // Enter stored as a single '\n'.
    wintest::PumpUntil([&] { return box->Buffer().Text().size() >= 12 * 18; }, 3000);
    typed = box->Buffer().Text();
    scrolled = box->TopLine() > 0;
    caretShown = ShowsLastLine(*box);
  });
  EXPECT_EQ(typed.substr(0, 18), u"line a, 50% done.\n");
  EXPECT_TRUE(scrolled);
  EXPECT_TRUE(caretShown);
}

TEST_F(AboutPages, ACheckStoresTheReplyShowsItAndOffersTheDownload) {
  // The check gets kReply and the file request gets the cab bytes, although only the check is
  // clicked here.
  LoopbackServer server(Site(testnet::Ok(kReply), testnet::Ok("MSCF-cab-bytes")));
  PointServer(kUpdateServerValue, server.HostPort());
  CAboutCheckNew page;
  RunPage(page, [&](plat::PropertySheet&) {
    // SendMessage delivers the click synchronously. When it returns, the button already shows the
    // busy label and is disabled. The check runs on, and the button is enabled again when it ends,
    // which the pump waits up to 15 s for.
    plat::SendMessage(page.GetHwnd(), plat::WM_COMMAND, plat::MakeWParam(CAboutCheckNew::kIdCheck, 0), 0);
    EXPECT_EQ(Text(page, CAboutCheckNew::kIdCheck), u"正在下载...");
    EXPECT_FALSE(Enabled(page, CAboutCheckNew::kIdCheck));
    ASSERT_TRUE(wintest::PumpUntil([&] { return Enabled(page, CAboutCheckNew::kIdCheck); }, 15000));
    EXPECT_EQ(Text(page, CAboutCheckNew::kIdCheck), u"检查更新");
    EXPECT_EQ(Text(page, CAboutCheckNew::kIdVersion), u"新版本版本号为：3.10");
    EXPECT_EQ(Text(page, CAboutCheckNew::kIdNotes), u"新功能");
    EXPECT_TRUE(Shown(page, CAboutCheckNew::kIdDownload));
  });
  // The reply is stored byte for byte as the notes file, and the ".tmp" file it is first written
  // to is gone.
  EXPECT_EQ(ReadDeviceFile(u"\\WhatNew.xml"), kReply);
  EXPECT_FALSE(plat::FileExists(u"\\WhatNew.xml.tmp"));
  ASSERT_EQ(server.Requests().size(), 1u);
  // rfind with position 0 is a prefix test: the request must start with the check path carrying
  // the client version.
  EXPECT_EQ(server.Requests()[0].Line().rfind("GET /Bytrove/CheckUpdate.asp?version=3.03", 0), 0u);

  // The stored reply comes back with the page.
  CAboutCheckNew again;
  // A fresh page reads the stored file. It shows the stored version, and its download address
  // still has the literal HOST from kReply.
  RunPage(again, [&](plat::PropertySheet&) {
    EXPECT_EQ(Text(again, CAboutCheckNew::kIdVersion), u"新版本版本号为：3.10");
    EXPECT_EQ(again.GetDownloadAddress(), u"http://HOST/files/Bytrove310.cab");
  });
}

TEST_F(AboutPages, FailedOrUselessChecksKeepTheStoredNotesAndSaySo) {
  // Every case starts from this stored reply, which must survive each failed check.
  WriteDeviceFile(u"\\WhatNew.xml", kReply);
  struct Case {
    const char* what;
    std::string answer;  // empty: nobody listens
    std::u16string notes;
  } cases[] = {
      // An answer that is no update reply is named; the stored one stays.
      {"not xml", testnet::Ok("<html>busy</html>"), u"服务器返回的不是更新说明\r\n请稍后再试"},
      {"error page", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\n\r\nbusy",
       u"服务器返回的不是更新说明\r\n请稍后再试"},
      {"wrong root", testnet::Ok("<?xml version=\"1.0\"?><Other><Version>9</Version></Other>"),
       u"服务器返回的不是更新说明\r\n请稍后再试"},
      {"no server", "", u"无法连接服务器\r\n原因：\r\n\t1.未联网\r\n\t2.服务器繁忙"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A server is made in every case, but for the empty answer the registry points at a closed
    // port instead, so the check finds nobody.
    LoopbackServer server(testnet::Reply(c.answer));
    PointServer(kUpdateServerValue,
                c.answer.empty() ? "127.0.0.1:" + std::to_string(testnet::ClosedPort()) : server.HostPort());
    CAboutCheckNew page;
    RunPage(page, [&](plat::PropertySheet&) {
      plat::SendMessage(page.GetHwnd(), plat::WM_COMMAND, plat::MakeWParam(CAboutCheckNew::kIdCheck, 0), 0);
      ASSERT_TRUE(wintest::PumpUntil([&] { return Enabled(page, CAboutCheckNew::kIdCheck); }, 15000));
      // A further 50 ms pump lets messages still queued when the button is enabled again be
      // handled before the texts are read.
      wintest::PumpUntil([] { return false; }, 50);
      EXPECT_EQ(Text(page, CAboutCheckNew::kIdNotes), c.notes);
      // The version line still comes from the stored reply.
      EXPECT_EQ(Text(page, CAboutCheckNew::kIdVersion), u"新版本版本号为：3.10");
    });
    EXPECT_EQ(ReadDeviceFile(u"\\WhatNew.xml"), kReply);
    EXPECT_FALSE(plat::FileExists(u"\\WhatNew.xml.tmp"));
  }
}

// Only the whole file counts as a success. An empty body, a body cut short of its declared 100
// bytes, and a 404 page all end with the same failure note. A cancelled chooser sends nothing and
// leaves the stored notes shown.
TEST_F(AboutPages, NewVersionSucceedsOnlyWhenTheFileIsThere) {
  struct Case {
    const char* what;
    std::string file;
    bool chosen;
    std::u16string notes;
  } cases[] = {
      {"whole file", testnet::Ok("MSCF-cab-bytes"), true, u"下载成功！\n文件已保存到：\\d\\Bytrove310.cab"},
      {"empty body", testnet::Ok(""), true, u"下载失败！"},
      {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nMSCF", true, u"下载失败！"},
      {"chooser cancelled", testnet::Ok("MSCF"), false, u"新功能"},
      {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", true, u"下载失败！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The check path is never used here, because the stored reply already holds the download
    // address; every request gets c.file.
    LoopbackServer server(Site("", c.file));
    std::string reply = kReply;
    // "HOST" is 4 characters long, and it is replaced by this server's host and port, so the
    // stored download address points at this case's server.
    reply.replace(reply.find("HOST"), 4, server.HostPort());
    WriteDeviceFile(u"\\WhatNew.xml", reply);
    // Removes the file a previous case may have saved, so each case's outcome stands on its own.
    plat::DeleteFile(u"\\d\\Bytrove310.cab");
    // The folder comes back with spaces around it. The success note shows the path without them,
    // so the page trims the chosen folder. The lambda captures c by reference, which is why
    // TearDown resets the chooser.
    CAboutCheckNew::SetFolderChooser([&](plat::Hwnd, std::u16string& folder) {
      folder = u" \\d ";
      return c.chosen;
    });
    CAboutCheckNew page;
    RunPage(page, [&](plat::PropertySheet&) {
      // A click on download; the button is enabled again once the transfer has ended, and that is
      // what the pump waits for.
      plat::SendMessage(page.GetHwnd(), plat::WM_COMMAND, plat::MakeWParam(CAboutCheckNew::kIdDownload, 0), 0);
      ASSERT_TRUE(wintest::PumpUntil([&] { return Enabled(page, CAboutCheckNew::kIdDownload); }, 15000));
      wintest::PumpUntil([] { return false; }, 50);
      EXPECT_EQ(Text(page, CAboutCheckNew::kIdDownload), u"下载新版");
      EXPECT_EQ(Text(page, CAboutCheckNew::kIdNotes), c.notes);
      // After a download the page still reports the new-version request kind.
      EXPECT_EQ(page.GetRequestKind(), CAboutCheckNew::kNewVersion);
    });
    // A cancelled chooser must end the request before anything reaches the server.
    EXPECT_EQ(server.Requests().size(), c.chosen ? 1u : 0u);
    EXPECT_FALSE(plat::FileExists(u"\\d\\Bytrove310.cab.tmp"));
    // Of the failure cases only the 404 one is checked here: its error page must not be saved as
    // the new version.
    if (c.notes == u"下载失败！" && !c.file.empty() && c.file.find(" 404 ") != std::string::npos) {
      EXPECT_FALSE(plat::FileExists(u"\\d\\Bytrove310.cab"));  // an error page is no new version
    }
  }
}

// Over HTTPS the check and the new version come only from a server whose
// certificate verifies against the device's authorities.
TEST_F(AboutPages, TheCheckAndTheNewVersionComeOverHttpsFromAVerifiedServer) {
  // The certificates are built once and shared; ok is false if building them failed.
  const testnet::TestCertificates& certs = testnet::TestCertificates::Get();
  ASSERT_TRUE(certs.ok);
  {
    // Points the device's internet settings at the test authority's file, against which the server
    // certificates are checked.
    plat::RegKey key;
    ASSERT_EQ(key.Create(plat::HKEY_LOCAL_MACHINE, plat::kInternetSettingsKey), plat::ERROR_SUCCESS);
    plat::RegSetString(key.Get(), plat::kInternetCaFileValue, onlinetest::W(certs.caFile));
  }
  // The self-signed round runs first. Each round deletes the stored notes and the saved file, so
  // the verified round cannot pass on leftovers.
  for (bool verified : {false, true}) {
    SCOPED_TRACE(verified ? "verified" : "self-signed");
    plat::DeleteFile(u"\\WhatNew.xml");
    plat::DeleteFile(u"\\d\\Bytrove310.cab");
    std::string reply = kReply;
    // The handler captures `reply` by reference, so it serves the copy patched two lines below,
    // after the server exists and knows its address.
    testnet::TlsServer server(
        [&reply](const testnet::TlsServer::Send& send, const testnet::Request& request, const std::atomic<bool>&) {
          send(testnet::Ok(request.Line().find("CheckUpdate.asp") != std::string::npos ? reply : "MSCF-cab-bytes"));
        },
        verified ? certs.good : certs.selfSigned);
    reply.replace(reply.find("http://HOST"), 11, server.Base());
    {
      plat::RegKey key;
      ASSERT_EQ(key.Create(plat::HKEY_LOCAL_MACHINE, kServerSettingsKey), plat::ERROR_SUCCESS);
      plat::RegSetString(key.Get(), kUpdateServerValue, onlinetest::W(server.Base()));
    }
    CAboutCheckNew::SetFolderChooser([](plat::Hwnd, std::u16string& folder) {
      folder = u"\\d";
      return true;
    });
    CAboutCheckNew page;
    RunPage(page, [&](plat::PropertySheet&) {
      plat::SendMessage(page.GetHwnd(), plat::WM_COMMAND, plat::MakeWParam(CAboutCheckNew::kIdCheck, 0), 0);
      ASSERT_TRUE(wintest::PumpUntil([&] { return Enabled(page, CAboutCheckNew::kIdCheck); }, 15000));
      wintest::PumpUntil([] { return false; }, 50);
      // An unverified server must look like no server at all: the connection failure note, and no
      // download button. The early return skips the download; RunPage still presses Cancel.
      if (!verified) {
        EXPECT_EQ(Text(page, CAboutCheckNew::kIdNotes), kCannotConnect);
        EXPECT_FALSE(Shown(page, CAboutCheckNew::kIdDownload));
        return;
      }
      EXPECT_EQ(Text(page, CAboutCheckNew::kIdVersion), u"新版本版本号为：3.10");
      ASSERT_TRUE(Shown(page, CAboutCheckNew::kIdDownload));
      plat::SendMessage(page.GetHwnd(), plat::WM_COMMAND, plat::MakeWParam(CAboutCheckNew::kIdDownload, 0), 0);
      ASSERT_TRUE(wintest::PumpUntil([&] { return Enabled(page, CAboutCheckNew::kIdDownload); }, 15000));
      wintest::PumpUntil([] { return false; }, 50);
      EXPECT_EQ(Text(page, CAboutCheckNew::kIdNotes), u"下载成功！\n文件已保存到：\\d\\Bytrove310.cab");
    });
    // Only the verified round stores notes and saves the file. ReadDeviceFile yields "<missing>"
    // for an absent file. The self-signed server records no request at all, while the verified one
    // records the check and the download.
    EXPECT_EQ(plat::FileExists(u"\\WhatNew.xml"), verified);
    EXPECT_EQ(ReadDeviceFile(u"\\d\\Bytrove310.cab"), verified ? "MSCF-cab-bytes" : "<missing>");
    EXPECT_EQ(server.Requests().size(), verified ? 2u : 0u);
  }
}

TEST_F(AboutPages, FeedbackIsPostedAndThePageSaysHowItWent) {
  LoopbackServer server(testnet::Reply(testnet::Ok("ok")));
  PointServer(kFeedbackServerValue, server.HostPort());
  CAboutFeedback page;
  RunPage(page, [&](plat::PropertySheet&) {
    // The name field starts with a default user name, and the mail field is hidden.
    EXPECT_EQ(Text(page, CAboutFeedback::kIdName), u"Bytrove用户");
    EXPECT_FALSE(Shown(page, CAboutFeedback::kIdMail));
    // Line breaks only: nothing is sent.
    plat::SetWindowText(page.GetDlgItem(CAboutFeedback::kIdSuggestion), u"\n\t\n");
    EXPECT_FALSE(page.Submit());
    plat::SetWindowText(page.GetDlgItem(CAboutFeedback::kIdSuggestion), u"很好 用");
    // After a submission that went through, the button gets its label back, the suggestion box
    // shows a thank-you text, and the status line is empty.
    plat::SendMessage(page.GetHwnd(), plat::WM_COMMAND, plat::MakeWParam(CAboutFeedback::kIdSubmit, 0), 0);
    ASSERT_TRUE(wintest::PumpUntil([&] { return Enabled(page, CAboutFeedback::kIdSubmit); }, 15000));
    EXPECT_EQ(Text(page, CAboutFeedback::kIdSubmit), u"提交");
    EXPECT_EQ(Text(page, CAboutFeedback::kIdSuggestion), u"您的建议已经提交至网站，谢谢您给予我们的回馈！");
    EXPECT_EQ(Text(page, CAboutFeedback::kIdStatus), u"");
  });
  ASSERT_EQ(server.Requests().size(), 1u);
  // The feedback is a single HTTP/1.0 POST to a lowercase path.
  EXPECT_EQ(server.Requests()[0].Line(), "POST /bytrove/AutoFeedback.asp HTTP/1.0");
  // "Bytrove用户" and "很好" in code page 936, unencoded; the space encoded.
  EXPECT_EQ(server.Requests()[0].body,
            std::string("version=3.03 BETA1&name=Bytrove\xD3\xC3\xBB\xA7&email=&body=\xBA\xDC\xBA\xC3%20\xD3\xC3") +
                '\0');

  // The second part repeats the submission against a closed port.
  PointServer(kFeedbackServerValue, "127.0.0.1:" + std::to_string(testnet::ClosedPort()));
  CAboutFeedback offline;
  RunPage(offline, [&](plat::PropertySheet&) {
    plat::SetWindowText(offline.GetDlgItem(CAboutFeedback::kIdSuggestion), u"hello");
    // Submit still returns true because the text is not empty. On failure, the page shows the
    // connection error in the status line and keeps the user's text.
    ASSERT_TRUE(offline.Submit());
    ASSERT_TRUE(wintest::PumpUntil([&] { return Enabled(offline, CAboutFeedback::kIdSubmit); }, 15000));
    EXPECT_EQ(Text(offline, CAboutFeedback::kIdStatus), u"无法连接到服务器!");
    EXPECT_EQ(Text(offline, CAboutFeedback::kIdSuggestion), u"hello");
  });
}

}  // namespace
