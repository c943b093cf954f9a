// The export: its text line by line, the bytes of the file, where it goes
// and what a failure to create it gives.
#include "history/CReportExport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/fs/DeviceFs.h"
#include "tests/platform/fs/SaveLimits.h"

namespace {

// Builds a time from local calendar fields through plat::LocalToTime, so its value depends on the
// TZ set in SetUp; hour, minute and second default to zero.
std::int64_t Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  plat::SystemTime st;
  st.year = y;
  st.month = mo;
  st.day = d;
  st.hour = h;
  st.minute = mi;
  st.second = s;
  return plat::LocalToTime(st);
}

std::string U8(std::u16string_view s) { return plat::WideToUtf8(s); }

class ReportExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // TZ "CST-8" is a POSIX zone eight hours ahead of UTC, and tzset makes the C library reread
    // it, so every Local value here is fixed whatever zone the host runs in.
    setenv("TZ", "CST-8", 1);
    tzset();
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable array; each
    // test gets a fresh folder that becomes the device root.
    char pattern[] = "/tmp/bytrove_export_XXXXXX";
    root_ = mkdtemp(pattern);
    plat::SetDeviceRootForTest(root_);
    // The device folder "\My Documents" maps to root_/My Documents on the host, which is where
    // HostBytes reads the exports back.
    ASSERT_TRUE(plat::CreateDirectory(u"\\My Documents"));
  }
  void TearDown() override {
    // The device root is cleared before the folder is removed, so no later code resolves device
    // paths into a deleted directory.
    plat::SetDeviceRootForTest("");
    std::filesystem::remove_all(root_);
  }
  // Reads a host file under the device root whole and in binary mode, so the byte-order mark and
  // every byte can be compared; a missing file gives an empty string.
  std::string HostBytes(const std::string& relative) {
    std::ifstream in(root_ + "/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string root_;
};

// The row of 68 '=' that frames the column header and closes the rows.
const std::string kRule(68, '=');

TEST_F(ReportExportTest, TextHasSubjectRangeHeaderRowsAndTotal) {
  ReportExportHeader h;
  h.subjectKind = kReportConnection;
  h.subjectName = u"GPRS连接";
  h.rangeStart = Local(2024, 5, 1);
  h.rangeEnd = Local(2024, 6, 1, 8, 9, 10);
  std::vector<ReportRow> rows = {{{u"05/03/2024", u"0:01:00", u"2KB", u"1KB", u"1KB", u"GPRS连接"}},
                                 {{u"05/04/2024", u"0:00:30", u"10B", u"4B", u"6B", u"GPRS连接"}}};
  // The layout: subject line, blank line, start and end as MM/DD/YYYY HH:MM:SS, blank line, rule,
  // tab-separated header, rule, one CRLF-ended line per row with two tabs after the duration cell,
  // rule, blank line, then the total text exactly as passed in with no CRLF after it.
  const std::string expected = "连接：GPRS连接\r\n\r\n"
                               "开始时间：05/01/2024 00:00:00\r\n"
                               "结束时间：06/01/2024 08:09:10\r\n\r\n" +
                               kRule + "\r\n时间\t\t\t时长\t\t流量\t发送\t接收\t连接\r\n" + kRule +
                               "\r\n"
                               "05/03/2024\t0:01:00\t\t2KB\t1KB\t1KB\tGPRS连接\r\n"
                               "05/04/2024\t0:00:30\t\t10B\t4B\t6B\tGPRS连接\r\n" +
                               kRule + "\r\n\r\n总计：  流量：2.01KB 时长：1分 30秒 ";
  EXPECT_EQ(U8(ReportExportText(h, rows, u"总计：  流量：2.01KB 时长：1分 30秒 ")), expected);

  // For a plan only the subject label changes; just the prefix is compared, and an empty row list
  // must not disturb it.
  h.subjectKind = kReportPlan;
  h.subjectName = u"包月套餐";
  EXPECT_EQ(U8(ReportExportText(h, {}, u"T")).substr(0, std::string("资费：包月套餐\r\n\r\n").size()),
            "资费：包月套餐\r\n\r\n");
}

TEST_F(ReportExportTest, BytesAreLittleEndianUtf16AfterTheMark) {
  // The explicit length 6 is needed because the literal holds a NUL byte after 'A'; the expected
  // bytes are the FF FE mark followed by each UTF-16 unit, low byte first.
  EXPECT_EQ(ReportExportBytes(u"A连"), std::string("\xFF\xFE" "A\0\xDE\x8F", 6));
  // An empty text still yields the mark; here the literal's terminator ends it, giving exactly two
  // bytes.
  EXPECT_EQ(ReportExportBytes(u""), std::string("\xFF\xFE"));
}

TEST_F(ReportExportTest, WhereTheFileGoes) {
  struct Case {
    const char16_t* chosen;
    const char16_t* written;
    const char* host;
  } cases[] = {
      {u"\\My Documents", u"\\My Documents\\GPRS List.txt", "My Documents/GPRS List.txt"},
      {u"\\My Documents\\", u"\\My Documents\\GPRS List.txt", "My Documents/GPRS List.txt"},
      {u"\\", u"\\GPRS List.txt", "GPRS List.txt"},
      // A path that can be created is the file itself.
      {u"\\My Documents\\月报.txt", u"\\My Documents\\月报.txt", "My Documents/月报.txt"},
  };
  // Each chosen path must report the device path written and leave at the matching host path
  // exactly the bytes ReportExportBytes makes.
  for (const Case& c : cases) {
    std::u16string written;
    ASSERT_EQ(WriteReportExport(c.chosen, u"报表", written), kExportWritten) << U8(c.chosen);
    EXPECT_EQ(U8(written), U8(c.written));
    EXPECT_EQ(HostBytes(c.host), ReportExportBytes(u"报表")) << c.host;
  }
}

TEST_F(ReportExportTest, AnExistingFileIsOverwrittenWhole) {
  std::u16string written;
  // The first text is longer, so a write that replaced only the leading bytes would leave its tail
  // after the short report.
  ASSERT_EQ(WriteReportExport(u"\\My Documents", u"a much longer first report", written), kExportWritten);
  ASSERT_EQ(WriteReportExport(u"\\My Documents", u"short", written), kExportWritten);
  EXPECT_EQ(HostBytes("My Documents/GPRS List.txt"), ReportExportBytes(u"short"));
}

TEST_F(ReportExportTest, AFolderThatIsNotThereCannotBeOpened) {
  std::u16string written;
  // The folder is missing: the written path is still filled with the name that would have been
  // used, and nothing is created on the host.
  EXPECT_EQ(WriteReportExport(u"\\No Such\\Folder", u"x", written), kExportCannotOpen);
  EXPECT_EQ(U8(written), U8(u"\\No Such\\Folder\\GPRS List.txt"));
  EXPECT_FALSE(std::filesystem::exists(root_ + "/No Such"));
}

// A store that takes the file but not its bytes (a quota, a full disk):
// the export fails and an older export of that name stays whole.
TEST_F(ReportExportTest, AWriteThatDoesNotReachTheFileIsNotASuccess) {
  std::u16string written;
  ASSERT_EQ(WriteReportExport(u"\\My Documents", u"上月报表", written), kExportWritten);
  // 2000 units encode to 4002 bytes with the mark, well above the 64 given to SaveUnderSizeLimit;
  // the test expects that helper to return 1 when the lambda sees kExportWriteFailed.
  const std::u16string longer(2000, u'报');
  EXPECT_EQ(savetest::SaveUnderSizeLimit(64,
                                         [&] {
                                           std::u16string path;
                                           return WriteReportExport(u"\\My Documents", longer, path) ==
                                                  kExportWriteFailed;
                                         }),
            1);
  // The earlier export must still match byte for byte, and the folder must hold only that one
  // file.
  EXPECT_EQ(HostBytes("My Documents/GPRS List.txt"), ReportExportBytes(u"上月报表"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_ + "/My Documents"),
                          std::filesystem::directory_iterator()),
            1) << "no temporary left";
}

}  // namespace
