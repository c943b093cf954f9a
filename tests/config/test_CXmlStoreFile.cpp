// Loading and saving on a private device root.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "config/CXmlStore.h"
#include "platform/fs/DeviceFs.h"

namespace {

class CXmlStoreFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in pattern with a unique name and creates that folder; root_ copies
    // the result before pattern goes out of scope.
    char pattern[] = "/tmp/bytrove-xml-XXXXXX";
    root_ = mkdtemp(pattern);
    // Store paths such as '\gb.xml' then resolve under this folder, where Write and Read place and
    // find the same files.
    plat::SetDeviceRootForTest(root_);
  }
  void TearDown() override {
    plat::SetDeviceRootForTest("");
    // The device root is reset before the folder and everything in it are deleted.
    std::system(("rm -rf " + root_).c_str());
  }
  void Write(const std::string& name, const std::string& bytes) {
    // Binary mode writes the bytes exactly as given, including \r\n.
    std::ofstream(root_ + "/" + name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(root_ + "/" + name, std::ios::binary);
    // Reads the whole file; a file that is missing gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string root_;
};

// 中文 in code page 936 and in UTF-8.
const std::string kGbk = "\xd6\xd0\xce\xc4";
const std::string kUtf8 = "\xe4\xb8\xad\xe6\x96\x87";

TEST_F(CXmlStoreFile, Gb2312DeclarationReadsAndWritesCodePage936) {
  const std::string file = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<r n=\"" + kGbk + "\">" + kGbk + "</r>";
  Write("gb.xml", file);
  CXmlStore xml;
  ASSERT_TRUE(xml.LoadFile(u"\\gb.xml"));
  EXPECT_TRUE(xml.IsWellFormed());
  // The file's 61 bytes become 57 UTF-16 units: 39 for the declaration, 2 for \r\n, then 6 + 2 + 2
  // + 2 + 4 for the element, since each four-byte kGbk run becomes two characters.
  EXPECT_EQ(xml.LastError(), u"61 bytes to 57 wide chars");
  ASSERT_TRUE(xml.FindSibling());
  EXPECT_EQ(xml.ElementText(), u"\u4e2d\u6587");
  ASSERT_TRUE(xml.SetAttribute(u"m", u"\u6587"));
  ASSERT_TRUE(xml.SaveFile(u"\\out.xml"));
  EXPECT_EQ(Read("out.xml"), "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<r n=\"" + kGbk + "\" m=\"\xce\xc4\">" +
                                 kGbk + "</r>");
  // Adding ' m="文"' gives 6 more characters, 63 in all, and 7 more bytes, 68 in all, because the
  // new character takes two bytes in code page 936.
  EXPECT_EQ(xml.LastError(), u"63 wide chars to 68 bytes");
}

TEST_F(CXmlStoreFile, NoDeclarationOrUtf8MeansUtf8WithoutByteOrderMark) {
  for (const std::string& head : {std::string(), std::string("<?xml version='1.0' encoding='utf-8'?>")}) {
    Write("u.xml", head + "<r>" + kUtf8 + "</r>");
    CXmlStore xml;
    ASSERT_TRUE(xml.LoadFile(u"\\u.xml"));
    ASSERT_TRUE(xml.FindSibling());
    EXPECT_EQ(xml.ElementText(), u"\u4e2d\u6587");
    ASSERT_TRUE(xml.SaveFile(u"\\u2.xml"));
    // The file is written back byte for byte: the declaration is kept and no byte order mark is
    // added.
    EXPECT_EQ(Read("u2.xml"), head + "<r>" + kUtf8 + "</r>");
  }
}

TEST_F(CXmlStoreFile, CharactersWithoutAnsiEquivalentAreReported) {
  CXmlStore xml;
  ASSERT_TRUE(xml.ParseText(u"<?xml version=\"1.0\" encoding=\"GB2312\"?><r>\u0e01\u4e2d</r>"));
  ASSERT_TRUE(xml.SaveFile(u"\\lost.xml"));
  EXPECT_EQ(xml.LastError(), u"48 wide chars to 49 bytes (chars lost in conversion!)");
}

TEST_F(CXmlStoreFile, ParseErrorsReplaceTheLoadReport) {
  Write("bad.xml", "<r><a></r>");
  CXmlStore xml;
  EXPECT_TRUE(xml.LoadFile(u"\\bad.xml"));  // the file was read
  EXPECT_FALSE(xml.IsWellFormed());
  // The parse message replaces the load report in LastError.
  EXPECT_EQ(xml.LastError(), u"End tag 'r' at offset 6 does not match start tag 'a' at offset 3");
}

TEST_F(CXmlStoreFile, EmptyDocumentSavesAnEmptyFile) {
  CXmlStore xml;
  Write("e.xml", "old");
  ASSERT_TRUE(xml.SaveFile(u"\\e.xml"));
  // Saving a store that never parsed anything truncates the old file to nothing.
  EXPECT_EQ(Read("e.xml"), "");
  EXPECT_EQ(xml.LastError(), u"0 wide chars to 0 bytes");
}

TEST_F(CXmlStoreFile, OpenFailuresLeaveTheSystemMessage) {
  CXmlStore xml;
  EXPECT_FALSE(xml.LoadFile(u"\\missing.xml"));
  EXPECT_FALSE(xml.LastError().empty());
  EXPECT_EQ(xml.LastError(), plat::LastFileError());
  EXPECT_FALSE(xml.SaveFile(u"\\no such folder\\x.xml"));
  EXPECT_FALSE(xml.LastError().empty());
}

// A folder opens on the host but cannot be read as a file: the load fails
// with the system's message instead of parsing nothing.
TEST_F(CXmlStoreFile, AFolderIsNoFile) {
  ASSERT_TRUE(plat::CreateDirectory(u"\\folder.xml"));
  CXmlStore xml;
  ASSERT_TRUE(xml.ParseText(u"<old/>"));
  EXPECT_FALSE(xml.LoadFile(u"\\folder.xml"));
  EXPECT_EQ(xml.LastError(), plat::LastFileError());
  EXPECT_NE(xml.LastError(), u"Empty document");
  EXPECT_FALSE(xml.LastError().empty());
  EXPECT_FALSE(xml.SaveFile(u"\\folder.xml"));
  // Saving onto the folder reports the host's message for that case.
  EXPECT_EQ(xml.LastError(), u"Is a directory");
}

}  // namespace
