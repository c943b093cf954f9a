// The real program as a process beside the device shell, asked for service
// requests by this process (another one than the program's) with addresses
// of nothing: each kind that reads a menu or a name through lParam is
// dropped, and the program goes on answering.
#include <filesystem>

#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "tests/app/AppTest.h"
#include "tests/platform/win/DisplayTest.h"
#include "today/TodayBlock.h"
#include "tests/support/Require.h"

using namespace plat;

namespace {

// Counted by AnswerProc and set back to zero just before the sync is posted, so only the program's
// answer to that one request is counted.
int g_answers = 0;
// Counts each WM_TODAY_SYNC that reaches the test's window and still hands every message, that one
// included, to DefWindowProc.
LResult AnswerProc(Hwnd hwnd, std::uint32_t msg, WParam w, LParam l) {
  if (msg == WM_TODAY_SYNC) ++g_answers;
  return DefWindowProc(hwnd, msg, w, l);
}

class ForeignRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    APP_REQUIRE_DISPLAY();
    build_ = apptest::BuildDir();
    // Ends the test through BYTROVE_REQUIRE when the built program is missing or not executable
    // under the build directory.
    BYTROVE_REQUIRE(access((build_ + "/app/Bytrove").c_str(), X_OK) == 0, "Bytrove is not built");
    root_ = std::make_unique<apptest::DeviceRoot>();
    program_ = root_->Host() + "/Program Files/Bytrove/Bytrove";
    // The program runs from the device root's Program Files folder; std::filesystem::copy_file
    // throws when the target exists, which a fresh DeviceRoot per test avoids.
    std::filesystem::copy_file(build_ + "/app/Bytrove", program_);
    shell_ = apptest::StartShell();
    ASSERT_GT(shell_, 0) << "the device shell did not come up";
  }
  void TearDown() override {
    apptest::Stop(bytrove_);
    apptest::Stop(shell_);
    root_.reset();
  }
  std::string build_, program_;
  std::unique_ptr<apptest::DeviceRoot> root_;
  pid_t shell_ = -1, bytrove_ = -1;
};

TEST_F(ForeignRequests, MadeUpAddressesCrashNothing) {
  // The CMNET connection is added through the device tool before the program starts, and the tool
  // must exit with 0.
  ASSERT_EQ(apptest::WaitExit(apptest::Spawn(build_ + "/platform/tools/bytrove-device", {"net", "add", "CMNET"})), 0);
  bytrove_ = apptest::Spawn(program_, {"-minize"});
  // Waits for the program's window, so the posts below have a target.
  ASSERT_TRUE(apptest::WaitFor([] { return FindWindow(u"", kBytroveWindowTitle) != 0; }));
  const Hwnd frame = FindWindow(u"", kBytroveWindowTitle);
  // Seven kinds times three addresses gives 21 posts, and PostMessage must accept each one.
  for (int kind = 1; kind <= 7; ++kind)
    for (LParam address : {LParam{0x1234}, LParam{-8}, static_cast<LParam>(0xDEADBEE0u)})
      ASSERT_TRUE(PostMessage(frame, 0x0800, static_cast<WParam>(kind), address));

  WndClass wc;
  // The class is registered only when it is not already known to the process, so a second run in
  // the same process does not fail.
  if (!GetClassInfo(u"ForeignAnswer", wc)) RegisterClass(WndClass{u"ForeignAnswer", AnswerProc});
  Hwnd item = CreateWindowEx(0, u"ForeignAnswer", u"item", 0, 0, 0, 10, 10, 0, 0, nullptr, nullptr);
  ASSERT_NE(item, 0u);
  g_answers = 0;
  // Posted after the 21 requests, this sync queues behind them; an answer shows the program got
  // through all of them.
  ASSERT_TRUE(PostMessage(frame, WM_TODAY_SYNC, item, static_cast<LParam>(item)));
  EXPECT_TRUE(wintest::PumpUntil([] { return g_answers == 1; }, 10000)) << "the program answers after the requests";
  // With WNOHANG, waitpid returns 0 while the child still runs; an exited child would give its pid
  // instead.
  EXPECT_EQ(waitpid(bytrove_, nullptr, WNOHANG), 0) << "the program is alive";
  DestroyWindow(item);
}

}  // namespace
