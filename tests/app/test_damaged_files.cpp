// Damaged settings and plans at start, in the frame of the test's own
// process: one box names each file, says that defaults are used and where
// the copy is; the next start says nothing.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/CBytrove.h"
#include "app/DamagedFilesNotice.h"
#include "platform/base/Text.h"
#include "platform/win/MessageBox.h"
#include "tests/app/AppTest.h"
#include "tests/platform/win/DisplayTest.h"

using namespace plat;

namespace {

class DamagedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    APP_REQUIRE_DISPLAY();
    root_ = std::make_unique<apptest::DeviceRoot>();
    shell_ = apptest::StartShell();
    ASSERT_GT(shell_, 0) << "the device shell did not come up";
  }
  void TearDown() override {
    SetMessageBoxHookForTest({});
    frame_.reset();
    apptest::Stop(shell_);
    root_.reset();
  }
  void Start() {
    CBytrove::Options options;
    options.commandLine = u"-minize";
    options.programDir = apptest::kProgramDir;
    options.quitWithFrame = false;
    frame_ = std::make_unique<CBytrove>(options);
    ASSERT_TRUE(frame_->CreateFrame());
  }
  std::unique_ptr<apptest::DeviceRoot> root_;
  pid_t shell_ = -1;
  std::unique_ptr<CBytrove> frame_;
};

TEST_F(DamagedFiles, AreNamedOnceAtStart) {
  std::ofstream(root_->Host() + "/Program Files/Bytrove/setup.xml", std::ios::binary) << "<Bytrove><WorkDir>";
  std::ofstream(root_->Host() + "/Program Files/Bytrove/profile.xml", std::ios::binary) << std::string(40, '\0');
  TakeDamagedFileNotes();
  std::vector<MessageBoxRequest> told;
  SetMessageBoxHookForTest([&](const MessageBoxRequest& r) {
    told.push_back(r);
    return IDOK;
  });
  Start();
  ASSERT_TRUE(wintest::PumpUntil([&] { return !told.empty(); }));
  wintest::PumpUntil([] { return false; }, 300);
  ASSERT_EQ(told.size(), 1u) << "one box for both files";
  EXPECT_EQ(told[0].caption, u"Bytrove");
  EXPECT_EQ(told[0].Icon(), MB_ICONINFORMATION);
  EXPECT_EQ(told[0].Buttons(), MB_OK);
  const std::u16string& text = told[0].text;
  for (std::u16string_view part : {u"已损坏，无法读取，现使用默认设置：\nsetup.xml\nprofile.xml\n",
                                   u"原文件已另存在 \\Program Files\\Bytrove\\ 中：\nsetup.xml.damaged-",
                                   u"\nprofile.xml.damaged-"})
    EXPECT_NE(text.find(part), std::u16string::npos) << WideToUtf8(part) << "\n" << WideToUtf8(text);
  frame_.reset();
  Start();
  wintest::PumpUntil([] { return false; }, 500);
  EXPECT_EQ(told.size(), 1u) << "the copies are aside: nothing to tell";
}

// Files in different folders are named with their whole paths; a file that
// could not be moved aside is said to be left as it is.
TEST(DamagedFilesText, NamesWholePathsAcrossFoldersAndFilesLeftInPlace) {
  const std::u16string text = DamagedFilesText({{u"\\a\\setup.xml", u"\\a\\setup.xml.damaged-20260101-000000"},
                                                {u"\\b\\profile.xml", u""}});
  EXPECT_EQ(text,
            u"以下文件已损坏，无法读取，现使用默认设置：\n\\a\\setup.xml\n\\b\\profile.xml\n\n原文件已另存为：\n"
            u"\\a\\setup.xml.damaged-20260101-000000\nprofile.xml（无法改名，已原样保留）");
}

}  // namespace
