// bytrove-device tap / hold / key answering real dialogs and typing into a
// window of this process, as a user at a shell would.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "tests/platform/win/DisplayTest.h"
#include "tests/support/Require.h"

using namespace plat;

namespace {

// Characters from WM_CHAR, appended in arrival order; cleared in SetUp and between the two typing
// checks.
std::u16string g_typed;
// Virtual-key codes from WM_KEYDOWN, used only to explain a failed wait for typed text.
std::vector<std::uint32_t> g_keys;
// 99 marks that no press has been seen yet; the hold check waits for Proc to replace it.
std::uint32_t g_gesture = 99;

// On a button press this asks SHRecognizeGesture about the press point and keeps its answer; every
// message still goes on to DefWindowProc.
LResult Proc(Hwnd hwnd, std::uint32_t msg, WParam w, LParam l) {
  if (msg == WM_CHAR) g_typed += static_cast<char16_t>(w);
  if (msg == WM_KEYDOWN) g_keys.push_back(static_cast<std::uint32_t>(w));
  if (msg == WM_LBUTTONDOWN)
    g_gesture = SHRecognizeGesture(ShrgInfo{hwnd, {XOfLParam(l), YOfLParam(l)}, SHRG_RETURNCMD});
  return DefWindowProc(hwnd, msg, w, l);
}

// Polls every 10 ms, at most 300 times (about three seconds), and returns 0 if no window of the
// class appears.
Hwnd WaitFor(std::u16string_view cls) {
  for (int i = 0; i < 300; ++i) {
    if (Hwnd h = FindWindow(cls, u"")) {
      usleep(100 * 1000);  // the modal loop takes the pointer
      return h;
    }
    usleep(10000);
  }
  return 0;
}

class InputTool : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DISPLAY();
    // Falls back to the current directory when the variable is unset.
    const char* build = std::getenv("BYTROVE_BUILD_DIR");
    tool_ = std::string(build ? build : ".") + "/platform/tools/bytrove-device";
    BYTROVE_REQUIRE(std::filesystem::exists(tool_), "no " << tool_);
    WndClass wc;
    // Registered once per process; later tests find the class and reuse it.
    if (!GetClassInfo(u"InputToolClass", wc)) ASSERT_TRUE(RegisterClass(WndClass{u"InputToolClass", Proc}));
    owner_ = CreateWindowEx(0, u"InputToolClass", u"tool owner", WS_VISIBLE, 0, 0, 240, 200, 0, 0, nullptr, nullptr);
    ASSERT_NE(owner_, 0u);
    UpdateWindow(owner_);
    g_typed.clear();
    g_keys.clear();
  }
  void TearDown() override {
    if (owner_) DestroyWindow(owner_);
  }
  // The exit status of bytrove-device with these words.
  int Run(const std::vector<std::string>& words) const {
    std::string command = tool_;
    // Each word is single-quoted so that text such as "Ab 1?" reaches the tool as one argument,
    // spaces and "?" intact.
    for (const std::string& w : words) command += " '" + w + "'";
    int status = std::system((command + " >/dev/null 2>&1").c_str());
    // -1 when the tool did not exit normally, for example when a signal ended it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string tool_;
  Hwnd owner_ = 0;
};

TEST_F(InputTool, KeysAnswerAQuestionAndATapPressesTheButton) {
  int tabbed = -1, returned = -1;
  // The tool runs from another thread because MessageBox holds this one in its modal loop until a
  // button is chosen.
  std::thread keys([&] {
    WaitFor(u"BytroveMessageBox");
    tabbed = Run({"key", "Tab"});  // from "是" to "否"
    returned = Run({"key", "Return"});
  });
  EXPECT_EQ(MessageBox(owner_, u"Question?", u"Caption", MB_YESNO | MB_ICONQUESTION), IDNO);
  keys.join();
  EXPECT_EQ(tabbed, 0);
  EXPECT_EQ(returned, 0);

  int tapped = -1;
  std::thread finger([&] {
    Hwnd box = WaitFor(u"BytroveMessageBox");
    Rect r;
    GetWindowRect(box, r);
    // The one button, centred near the bottom.
    tapped = Run({"tap", std::to_string((r.left + r.right) / 2), std::to_string(r.bottom - ScaleForDpi(8) - ScaleForDpi(12))});
  });
  EXPECT_EQ(MessageBox(owner_, u"信息", u"Caption", MB_OK | MB_ICONINFORMATION), IDOK);
  finger.join();
  EXPECT_EQ(tapped, 0);
}

TEST_F(InputTool, TextIsTypedCharacterByCharacterAndHoldIsAGesture) {
  SetFocus(owner_);
  usleep(50000);
  EXPECT_EQ(Run({"key", "Ab 1?"}), 0);
  // Keys only reach Proc while this thread pumps; "Ab 1?" gives five characters.
  ASSERT_TRUE(wintest::PumpUntil([] { return g_typed.size() >= 5; }, 3000)) << g_typed.size();
  EXPECT_EQ(g_typed, u"Ab 1?");
  g_typed.clear();
  EXPECT_EQ(Run({"key", "确定"}), 0);
  // "确定" is two UTF-16 units, so two characters are awaited.
  ASSERT_TRUE(wintest::PumpUntil([] { return g_typed.size() >= 2; }, 3000)) << g_typed.size() << " typed, keys " << g_keys.size() << " last " << (g_keys.empty() ? 0 : g_keys.back());
  EXPECT_EQ(g_typed, u"确定");

  Rect r;
  GetWindowRect(owner_, r);
  // A 300 ms threshold below the 600 ms hold makes the press count as a gesture.
  SetGestureHoldForTest(300);
  // The hold runs on another thread because this one must keep pumping to receive the press.
  std::thread finger([&] { EXPECT_EQ(Run({"hold", std::to_string(r.left + 50), std::to_string(r.top + 50), "600"}), 0); });
  EXPECT_TRUE(wintest::PumpUntil([] { return g_gesture != 99; }, 5000));
  finger.join();
  EXPECT_EQ(g_gesture, GN_CONTEXTMENU);
  // Resets the threshold to 0 so that later tests start from that value.
  SetGestureHoldForTest(0);

  // Wrong words are refused before anything is sent.
  EXPECT_EQ(Run({"tap", "12"}), 2);
  EXPECT_EQ(Run({"tap", "x", "y"}), 2);
  EXPECT_EQ(Run({"hold", "1", "2", "0"}), 2);
}

}  // namespace
