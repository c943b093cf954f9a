// The update and feedback logic: reading a reply, where a new version goes,
// and the feedback form.
#include "online/AboutOnline.h"

#include <gtest/gtest.h>

#include "online/ServerSettings.h"
#include "platform/base/Text.h"
#include "tests/online/OnlineFixture.h"

namespace {

// Each test gets a private device root and registry, with an empty \d folder to write into.
class AboutOnline : public onlinetest::DeviceRoot {};

TEST_F(AboutOnline, RepliesAreReadByElementNameWhateverTheirOrder) {
  struct Case {
    const char* file;
    bool read;
    std::u16string version, content, url;
  } cases[] = {
      {"<Bytrove><DownloadUrl> http://h/v/New.cab \r\n</DownloadUrl><Content>修正</Content><Version>3.10</Version>"
       "</Bytrove>",
       true, u"3.10", u"修正", u"http://h/v/New.cab"},
      {"<Bytrove><Version>4</Version><Version>5</Version></Bytrove>", true, u"4", u"", u""},
      {"<Bytrove><Version>4</Version><DownloadUrl> \t </DownloadUrl></Bytrove>", true, u"4", u"", u""},
      {"<Reply><Version>4</Version></Reply>", false, u"-", u"-", u"-"},
      {"<html><body>Not Found</body></html>", false, u"-", u"-", u"-"},
      // A reply cut off on the way is no reply.
      {"<Bytrove><Version>4</Version><Content>half", false, u"-", u"-", u"-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteDeviceFile(u"\\d\\reply.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + c.file);
    // The fields start as "-", so a failed read is seen to leave all three untouched. A successful
    // read empties whatever element it did not find.
    UpdateNotes notes{u"-", u"-", u"-"};
    // As the cases show, elements may come in any order and surrounding spaces, tabs and CR/LF are
    // trimmed. With a repeated Version the first one wins (4). A root other than Bytrove, or a
    // document cut off midway, is a failed read.
    EXPECT_EQ(ReadUpdateNotes(u"\\d\\reply.xml", notes), c.read);
    EXPECT_EQ(notes.version, c.version);
    EXPECT_EQ(notes.content, c.content);
    EXPECT_EQ(notes.downloadUrl, c.url);
  }
  UpdateNotes notes;
  EXPECT_FALSE(ReadUpdateNotes(u"\\d\\missing.xml", notes));
}

TEST_F(AboutOnline, ANewVersionAlwaysLandsInsideTheChosenFolder) {
  struct Case {
    std::u16string folder, address, destination;
  } cases[] = {
      {u"\\My Documents", u"http://h/files/Bytrove303.cab", u"\\My Documents\\Bytrove303.cab"},
      {u" \\Storage\\ ", u"http://h/a.cab", u"\\Storage\\a.cab"},
      {u"\\Storage/", u"http://h/a.cab", u"\\Storage/a.cab"},
      {u"\\d", u"no-slash-at-all", u"\\d\\NewBytrove.tmp"},
      {u"\\d", u"http://h/get.asp?file=a.cab", u"\\d\\get.asp"},
      {u"\\d", u"http://h/files/", u"\\d\\NewBytrove.tmp"},
      {u"\\d", u"http://h/..", u"\\d\\NewBytrove.tmp"},
      {u"\\d", u"http://h/..\\..\\windows\\x.exe", u"\\d\\NewBytrove.tmp"},
      {u"  ", u"http://h/a.cab", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(plat::WideToUtf8(c.address));
    // The file name is taken after the last '/' of the address, with the query dropped, so
    // get.asp?file=a.cab gives get.asp. An empty name, "..", or one holding backslashes falls back
    // to NewBytrove.tmp. The folder is trimmed, a trailing separator is not doubled, and a blank
    // folder gives an empty destination.
    EXPECT_EQ(NewVersionDestination(c.folder, c.address), c.destination);
  }
  // The notes file sits beside the module, in the same folder.
  EXPECT_EQ(NotesPathForModule(u"\\Program Files\\Bytrove\\Bytrove.exe"), u"\\Program Files\\Bytrove\\WhatNew.xml");
}

TEST_F(AboutOnline, OnlyAFileThatIsReallyThereIsADownloadedVersion) {
  WriteDeviceFile(u"\\d\\full.cab", "MSCF");
  WriteDeviceFile(u"\\d\\empty.cab", "");
  // A download counts only with the success flag set and a file that exists and is not empty.
  EXPECT_TRUE(NewVersionArrived(true, u"\\d\\full.cab"));
  EXPECT_FALSE(NewVersionArrived(false, u"\\d\\full.cab"));
  EXPECT_FALSE(NewVersionArrived(true, u"\\d\\empty.cab"));
  EXPECT_FALSE(NewVersionArrived(true, u"\\d\\missing.cab"));
}

TEST_F(AboutOnline, FeedbackFormEncodesTrimsAndSkipsEmptySuggestions) {
  struct Case {
    std::u16string name, suggestion;
    bool sent;
    std::u16string form;
  } cases[] = {
      {u"Bytrove用户", u"好用 & 快+", true, u"version=3.03 BETA1&name=Bytrove用户&email=&body=好用%20%26%20快%2b"},
      {u" 张三 ", u"   ", true, u"version=3.03 BETA1&name=%20张三%20&email=&body=%20%20%20"},
      {u"x", u"\r\n\t\r\n", false, u"-"},
      {u"x", u"", false, u"-"},
      {u"\t名\n", u"\nhi\n", true, u"version=3.03 BETA1&name=名&email=&body=hi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(plat::WideToUtf8(c.suggestion));
    std::u16string form = u"-";
    // Only tabs, CR and LF are trimmed; spaces stay and are sent as %20. A suggestion left empty
    // after trimming is not sent, and form keeps its "-". '&' becomes %26 and '+' becomes %2b,
    // while the version's space and the Chinese characters pass unencoded.
    EXPECT_EQ(BuildFeedbackForm(c.name, u"", c.suggestion, form), c.sent);
    EXPECT_EQ(form, c.form);
  }
}

TEST_F(AboutOnline, RequestsGoToTheConfiguredServers) {
  EXPECT_EQ(UpdateCheckUrl(), u"https://update.bytrove.example/Bytrove/CheckUpdate.asp?version=3.03 BETA1");
  EXPECT_EQ(FeedbackUrl(), u"https://feedback.bytrove.example/bytrove/AutoFeedback.asp");
  // A bare host is reached over HTTPS; a base URL keeps its scheme, port and
  // prefix, without doubling the slash.
  const std::pair<std::u16string, std::u16string> servers[] = {
      {u"update.example:8443", u"https://update.example:8443/x"},
      {u"http://127.0.0.1:8080", u"http://127.0.0.1:8080/x"},
      {u"https://mirror.example/bytrove/", u"https://mirror.example/bytrove/x"},
  };
  // ServerUrl joins a server and a path. A bare host gains an https scheme, and a trailing slash
  // on the base is not doubled.
  for (const auto& [server, url] : servers) EXPECT_EQ(ServerUrl(server, u"/x"), url);
}

}  // namespace
