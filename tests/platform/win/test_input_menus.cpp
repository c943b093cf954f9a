// Input, menus, the menu bar and message boxes, answered by synthetic
// input (XTest) from a second thread while the first runs the modal loop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "platform/win/Automation.h"
#include "platform/win/Input.h"
#include "platform/win/Menu.h"
#include "platform/win/MenuBar.h"
#include "platform/win/Message.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/Screen.h"
#include "platform/win/Screenshot.h"
#include "platform/win/Window.h"
#include "platform/win/X11Display.h"
#include "tests/platform/win/DisplayTest.h"

using namespace plat;

namespace {

std::vector<Msg> g_got;
std::uint32_t g_gesture = 99;

LResult Proc(Hwnd hwnd, std::uint32_t msg, WParam w, LParam l) {
  if (msg == WM_COMMAND || msg == WM_KEYDOWN || msg == WM_CHAR || msg == WM_LBUTTONUP || msg == WM_INITMENUPOPUP)
    g_got.push_back(Msg{hwnd, msg, w, l, 0, {}});
  if (msg == WM_LBUTTONDOWN) {
    g_got.push_back(Msg{hwnd, msg, w, l, 0, {}});
    g_gesture = SHRecognizeGesture(ShrgInfo{hwnd, {XOfLParam(l), YOfLParam(l)}, SHRG_RETURNCMD});
  }
  return DefWindowProc(hwnd, msg, w, l);
}

int Count(std::uint32_t message) {
  int n = 0;
  for (auto& m : g_got) n += m.message == message;
  return n;
}

// Waits (from the helper thread) for a window of the class to show and take
// the focus, itself or by a child: a menu takes it once it holds the
// pointer, a message box gives it to its button when its loop starts.
// Whether the X server has given the keyboard to `top`: the layer notes its
// focus a moment before it asks the server, and keys sent in between would
// reach the window that had it.
bool XFocusIs(Hwnd top) {
  x11::XLock lock;
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(x11::Dpy(), &focus, &revert);
  return focus == static_cast<::Window>(top);
}

Hwnd WaitFor(std::u16string_view cls) {
  for (int i = 0; i < 500; ++i) {
    Hwnd h = FindWindow(cls, u"");
    Hwnd focus = GetFocus();
    if (h && focus && (focus == h || GetParent(focus) == h) && XFocusIs(h)) return h;
    usleep(10000);
  }
  return 0;
}

Point Center(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DISPLAY();
    WndClass wc;
    if (!GetClassInfo(u"InputClass", wc)) {
      ASSERT_TRUE(RegisterClass(WndClass{u"InputClass", Proc}));
    }
    g_got.clear();
    owner_ = CreateWindowEx(0, u"InputClass", u"input owner", WS_VISIBLE, 0, 0, 240, 200, 0, 0, nullptr, nullptr);
    ASSERT_NE(owner_, 0u);
    UpdateWindow(owner_);
  }
  void TearDown() override {
    if (owner_) DestroyWindow(owner_);
  }
  HMenu ThreeItems() {
    HMenu m = CreatePopupMenu();
    AppendMenu(m, MF_STRING, 101, u"第一");
    AppendMenu(m, MF_STRING | MF_GRAYED, 102, u"Second (grey)");
    AppendMenu(m, MF_STRING, 103, u"Third");
    return m;
  }
  Hwnd owner_ = 0;
};

TEST(MenuData, EditsByCommandAndPosition) {
  HMenu m = CreatePopupMenu();
  HMenu sub = CreatePopupMenu();
  AppendMenu(sub, MF_STRING, 21, u"sub item");
  ASSERT_TRUE(AppendMenu(m, MF_STRING, 10, u"ten"));
  ASSERT_TRUE(AppendMenu(m, MF_SEPARATOR, 0, u""));
  ASSERT_TRUE(AppendMenu(m, MF_POPUP, reinterpret_cast<std::uintptr_t>(sub), u"more"));
  ASSERT_TRUE(InsertMenu(m, 10, MF_BYCOMMAND, 9, u"nine"));  // before "ten"
  ASSERT_TRUE(InsertMenu(m, 99, MF_BYPOSITION, 11, u"eleven"));  // past the end: appended
  EXPECT_FALSE(InsertMenu(m, 555, MF_BYCOMMAND, 1, u"x"));
  ASSERT_EQ(GetMenuItemCount(m), 5);
  EXPECT_EQ(GetMenuItemID(m, 0), 9u);
  EXPECT_EQ(GetMenuItemID(m, 3), kMenuFailed);  // a popup has no command
  EXPECT_EQ(GetSubMenu(m, 3), sub);
  EXPECT_EQ(GetMenuString(m, 21, MF_BYCOMMAND), u"sub item");  // found inside the submenu
  EXPECT_EQ(GetMenuString(m, 4, MF_BYPOSITION), u"eleven");

  EXPECT_EQ(CheckMenuItem(m, 10, MF_BYCOMMAND | MF_CHECKED), 0u);
  EXPECT_EQ(CheckMenuItem(m, 10, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(EnableMenuItem(m, 21, MF_BYCOMMAND | MF_GRAYED), 0u);
  EXPECT_EQ(GetMenuState(m, 21, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(CheckMenuItem(m, 777, MF_BYCOMMAND), kMenuFailed);

  EXPECT_TRUE(RemoveMenu(m, 3, MF_BYPOSITION));  // the submenu survives
  EXPECT_EQ(GetMenuItemCount(sub), 1);
  EXPECT_TRUE(DeleteMenu(m, 9, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(m), 3);
  DestroyMenu(sub);
  DestroyMenu(m);
}

TEST_F(Input, PopupMenuChosenByTapIsReturnedAndSentAsCommand) {
  HMenu m = ThreeItems();
  std::thread finger([] {
    Hwnd menu = WaitFor(u"BytroveMenu");
    Rect r;
    ASSERT_TRUE(GetWindowRect(menu, r));
    // Three rows of equal height below a 2-pixel top edge: tap the third.
    int row = (r.Height() - 4) / 3;
    SendTap({r.left + 20, r.top + 2 + row * 2 + row / 2});
  });
  std::uint32_t chosen = TrackPopupMenu(m, TPM_RETURNCMD | TPM_BOTTOMALIGN | TPM_RIGHTALIGN, 200, 190, owner_);
  finger.join();
  EXPECT_EQ(chosen, 103u);
  ASSERT_TRUE(wintest::PumpUntil([] { return Count(WM_COMMAND) == 1; }));
  EXPECT_EQ(LowWord(g_got.back().wParam), 103);
  EXPECT_EQ(Count(WM_INITMENUPOPUP), 1);
  DestroyMenu(m);
}

TEST_F(Input, MenuIsPlacedByItsCornerAndDismissedByATapOutside) {
  HMenu m = ThreeItems();
  Rect placed;
  std::thread finger([&] {
    Hwnd menu = WaitFor(u"BytroveMenu");
    GetWindowRect(menu, placed);
    SendTap({placed.left - 10 > 0 ? placed.left - 10 : placed.right + 10, placed.top - 10});
  });
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD | TPM_BOTTOMALIGN | TPM_RIGHTALIGN, 200, 190, owner_), 0u);
  finger.join();
  EXPECT_EQ(placed.right, 200);
  EXPECT_EQ(placed.bottom, 190);
  DestroyMenu(m);
}

TEST_F(Input, MenuKeysSkipGreyItems) {
  HMenu m = ThreeItems();
  std::thread keys([] {
    WaitFor(u"BytroveMenu");
    SendKey(VK_DOWN);  // first
    SendKey(VK_DOWN);  // the grey one is passed over: third
    SendKey(VK_RETURN);
  });
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD | TPM_NONOTIFY, 10, 10, owner_), 103u);
  keys.join();
  wintest::PumpUntil([] { return false; }, 50);
  EXPECT_EQ(Count(WM_COMMAND), 0);  // TPM_NONOTIFY
  DestroyMenu(m);
}

// A menu with a submenu of `count` bookmarks, as the tray's menu has.
HMenu WithSubmenu(int count, std::u16string_view longName = {}) {
  HMenu sub = CreatePopupMenu();
  for (int k = 0; k < count; ++k) {
    std::u16string text = u"书签 " + std::u16string(1, static_cast<char16_t>(u'A' + k % 26)) + u" 第" +
                          std::u16string(1, static_cast<char16_t>(u'0' + k % 10));
    AppendMenu(sub, MF_STRING, 500 + k, k == 0 && !longName.empty() ? longName : std::u16string_view(text));
  }
  HMenu m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, 11, u"拨号(&D)");
  AppendMenu(m, MF_POPUP, reinterpret_cast<std::uintptr_t>(sub), u"书签");
  AppendMenu(m, MF_STRING, 12, u"退出(&X)");
  return m;
}

// All open menu levels, outermost first.
std::vector<Hwnd> MenuLevels() {
  std::vector<Hwnd> out;
  for (Hwnd h : GetChildWindows(GetDesktopWindow())) {
    if (GetClassName(h) == u"BytroveMenu" && IsWindowVisible(h)) out.push_back(h);
  }
  return out;
}

TEST_F(Input, TapOnASubmenuOpensItAndItsReleaseChoosesNothing) {
  // Names as wide as the screen: the submenu comes up over the tap point.
  HMenu m = WithSubmenu(27, u"中国移动梦网书签" + std::u16string(67, u'W'));
  std::size_t levelsAfterTap = 0;
  std::thread finger([&] {
    Hwnd menu = WaitFor(u"BytroveMenu");
    Rect r;
    GetWindowRect(menu, r);
    int row = ScaleForDpi(22);
    // "书签" is the second row.
    SendTap({r.left + 20, r.top + ScaleForDpi(2) + row + row / 2}, 80);
    usleep(300000);
    levelsAfterTap = MenuLevels().size();
    SendKey(VK_ESCAPE);
    SendKey(VK_ESCAPE);
  });
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD | TPM_NONOTIFY, 0, 100, owner_), 0u);
  finger.join();
  EXPECT_EQ(levelsAfterTap, 2u);
  DestroyMenu(m);
}

TEST_F(Input, TallSubmenuScrollsToItsLastItemByKeysAndByItsArrow) {
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // By keys: Up with nothing lit goes to the last item.
  HMenu m = WithSubmenu(27);
  Rect sub;
  std::thread keys([&] {
    WaitFor(u"BytroveMenu");
    SendKey(VK_DOWN);
    SendKey(VK_DOWN);   // "书签"
    SendKey(VK_RIGHT);  // opens it, first item lit
    usleep(200000);
    std::vector<Hwnd> levels = MenuLevels();
    if (levels.size() == 2) GetWindowRect(levels[1], sub);
    SendKey(VK_UP);  // from the first item, round to the last
    if (const char* dir = std::getenv("BYTROVE_DOCS_DIR")) {
      usleep(300000);
      if (auto shot = CaptureScreen(0)) SavePng(*shot, std::string(dir) + "/menu-scrolled.png");
    }
    SendKey(VK_RETURN);
  });
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, owner_), 526u);
  keys.join();
  EXPECT_GE(sub.top, 0);
  EXPECT_LE(sub.bottom, screenHeight);
  DestroyMenu(m);

  // By stylus: the lower arrow scrolls a page at a time.
  m = WithSubmenu(27);
  std::thread finger([&] {
    Hwnd menu = WaitFor(u"BytroveMenu");
    Rect r;
    GetWindowRect(menu, r);
    int row = ScaleForDpi(22);
    SendTap({r.left + 20, r.top + ScaleForDpi(2) + row + row / 2});
    usleep(300000);
    std::vector<Hwnd> levels = MenuLevels();
    if (levels.size() != 2) return;
    Rect s;
    GetWindowRect(levels[1], s);
    for (int k = 0; k < 5; ++k) {
      SendTap({s.left + 20, s.bottom - ScaleForDpi(6)});
      usleep(60000);
    }
    // The last row sits just above the lower arrow.
    SendTap({s.left + 20, s.bottom - ScaleForDpi(2) - ScaleForDpi(14) - row / 2});
  });
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, owner_), 526u);
  finger.join();
  DestroyMenu(m);
}

TEST_F(Input, MenuKeysUpFromNothingRightOnACommandAndMnemonics) {
  HMenu m = ThreeItems();
  std::thread keys([] {
    WaitFor(u"BytroveMenu");
    SendKey(VK_UP);     // nothing lit: the last item
    SendKey(VK_RIGHT);  // a command: nothing happens
    usleep(100000);
    SendKey(VK_RETURN);
  });
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD | TPM_NONOTIFY, 10, 10, owner_), 103u);
  keys.join();
  DestroyMenu(m);

  m = WithSubmenu(3);
  std::thread letter([] {
    WaitFor(u"BytroveMenu");
    SendKey('X');  // "退出(&X)"
  });
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD | TPM_NONOTIFY, 10, 10, owner_), 12u);
  letter.join();
  DestroyMenu(m);
}

TEST_F(Input, ALongItemNeverMakesALevelWiderThanTheScreen) {
  std::u16string name = u"中国移动梦网书签" + std::u16string(67, u'W');  // 75 characters
  ASSERT_EQ(name.size(), 75u);
  HMenu m = WithSubmenu(2, name);
  Rect sub{};
  std::thread keys([&] {
    WaitFor(u"BytroveMenu");
    SendKey(VK_DOWN);
    SendKey(VK_DOWN);
    SendKey(VK_RIGHT);
    usleep(200000);
    std::vector<Hwnd> levels = MenuLevels();
    if (levels.size() == 2) GetWindowRect(levels[1], sub);
    SendKey(VK_RETURN);  // the long one is lit first
  });
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD | TPM_NONOTIFY, 100, 0, owner_), 500u);
  keys.join();
  EXPECT_GE(sub.left, 0);
  EXPECT_LE(sub.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_GT(sub.Width(), 0);
  DestroyMenu(m);
}

TEST_F(Input, MenuBarKeysSendCommandsAndOpenPopups) {
  HMenu popup = CreatePopupMenu();
  AppendMenu(popup, MF_STRING, 8246, u"最大化");
  Hwnd bar = CreateMenuBar(owner_, SoftKey{u"确定", 1}, SoftKey{u"菜单", 0, popup});
  ASSERT_NE(bar, 0u);
  Rect r;
  ASSERT_TRUE(GetWindowRect(bar, r));
  EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(r.Height(), MenuBarHeight());
  UpdateWindow(bar);
  SendTap({r.left + 20, (r.top + r.bottom) / 2});
  ASSERT_TRUE(wintest::PumpUntil([] { return Count(WM_COMMAND) == 1; }));
  EXPECT_EQ(LowWord(g_got.back().wParam), 1);

  std::thread finger([] {
    Hwnd menu = WaitFor(u"BytroveMenu");
    Rect m;
    GetWindowRect(menu, m);
    SendTap(Center(m));
  });
  SendTap({r.right - 20, (r.top + r.bottom) / 2});
  ASSERT_TRUE(wintest::PumpUntil([] { return Count(WM_COMMAND) == 2; }));
  finger.join();
  EXPECT_EQ(LowWord(g_got.back().wParam), 8246);
  DestroyWindow(owner_);  // the bar goes with its owner
  owner_ = 0;
  EXPECT_FALSE(IsWindow(bar));
}

TEST_F(Input, MessageBoxHookSeesTheRequest) {
  std::vector<MessageBoxRequest> seen;
  SetMessageBoxHookForTest([&](const MessageBoxRequest& r) {
    seen.push_back(r);
    return IDNO;
  });
  EXPECT_EQ(MessageBox(owner_, u"确定退出吗?\n第二行", u"Bytrove", MB_YESNO | MB_ICONQUESTION), IDNO);
  SetMessageBoxHookForTest({});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].caption, u"Bytrove");
  EXPECT_EQ(seen[0].text, u"确定退出吗?\n第二行");
  EXPECT_EQ(seen[0].Icon(), MB_ICONQUESTION);
  EXPECT_EQ(seen[0].Buttons(), MB_YESNO);
  EXPECT_EQ(seen[0].owner, owner_);
}

TEST_F(Input, RealMessageBoxIsModalAndAnsweredByKeysAndTaps) {
  std::thread keys([] {
    WaitFor(u"BytroveMessageBox");
    SendKey(VK_TAB);  // from "是" to "否"
    SendKey(VK_RETURN);
  });
  EXPECT_EQ(MessageBox(owner_, u"Question?", u"Caption", MB_YESNO | MB_ICONQUESTION), IDNO);
  keys.join();
  EXPECT_TRUE(IsWindowEnabled(owner_));  // given back after the box

  std::thread finger([] {
    Hwnd box = WaitFor(u"BytroveMessageBox");
    Rect r;
    GetWindowRect(box, r);
    // One button, centred near the bottom.
    SendTap({(r.left + r.right) / 2, r.bottom - ScaleForDpi(8) - ScaleForDpi(12)});
  });
  EXPECT_EQ(MessageBox(owner_, u"信息", u"Caption", MB_OK | MB_ICONINFORMATION), IDOK);
  finger.join();
}

TEST_F(Input, KeysReachTheFocusWindowAndTranslateToCharacters) {
  Hwnd edit = CreateWindowEx(0, u"InputClass", u"", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, owner_, 5, nullptr, nullptr);
  SetFocus(edit);
  EXPECT_EQ(GetFocus(), edit);
  usleep(50000);
  SendKey(VK_TAB);
  SendKey(VK_DOWN);
  SendKey('A');
  ASSERT_TRUE(wintest::PumpUntil([] { return Count(WM_CHAR) >= 1; }));
  std::vector<WParam> keys;
  for (auto& m : g_got)
    if (m.message == WM_KEYDOWN) {
      EXPECT_EQ(m.hwnd, edit);
      keys.push_back(m.wParam);
    }
  EXPECT_EQ(keys, (std::vector<WParam>{VK_TAB, VK_DOWN, 'A'}));
  for (auto& m : g_got) {
    if (m.message == WM_CHAR) {
      EXPECT_EQ(m.wParam, static_cast<WParam>(u'a'));
    }
  }
}

// The X keyboard taken away from the program (another program took it).
void DropXFocus() {
  x11::XLock lock;
  XSetInputFocus(x11::Dpy(), None, RevertToNone, CurrentTime);
  XSync(x11::Dpy(), False);
}

std::vector<Hwnd> KeyTargets() {
  std::vector<Hwnd> out;
  for (auto& m : g_got)
    if (m.message == WM_KEYDOWN) out.push_back(m.hwnd);
  return out;
}

TEST_F(Input, KeysReachAFocusPlacedWhileHiddenOrBroughtForward) {
  // Focus placed inside a window before it is shown (as a page does in
  // its creation): showing it brings the keyboard to that focus.
  Hwnd late = CreateWindowEx(0, u"InputClass", u"late", 0, 0, 0, 240, 200, 0, 0, nullptr, nullptr);
  Hwnd edit = CreateWindowEx(0, u"InputClass", u"", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, late, 5, nullptr, nullptr);
  DropXFocus();
  SetFocus(edit);
  ShowWindow(late, SW_SHOW);
  UpdateWindow(late);
  SendKey('B');
  ASSERT_TRUE(wintest::PumpUntil([] { return Count(WM_KEYDOWN) == 1; }, 1000));
  EXPECT_EQ(KeyTargets(), std::vector<Hwnd>{edit});

  // Brought forward with the focus still inside: the keyboard comes back.
  DropXFocus();
  ASSERT_TRUE(SetForegroundWindow(late));
  SendKey('C');
  ASSERT_TRUE(wintest::PumpUntil([] { return Count(WM_KEYDOWN) == 2; }, 1000));
  EXPECT_EQ(KeyTargets(), (std::vector<Hwnd>{edit, edit}));
  DestroyWindow(late);
}

TEST_F(Input, TapAndHoldIsAGestureAndAQuickTapIsNot) {
  SetGestureHoldForTest(300);
  Rect r;
  GetWindowRect(owner_, r);
  Point p{r.left + 50, r.top + 50};

  g_gesture = 99;
  SendTap(p);
  ASSERT_TRUE(wintest::PumpUntil([] { return Count(WM_LBUTTONUP) == 1; }));
  EXPECT_EQ(g_gesture, 0u);

  g_gesture = 99;
  std::thread finger([&] { SendTap(p, 600); });
  ASSERT_TRUE(wintest::PumpUntil([] { return g_gesture != 99; }));
  finger.join();
  EXPECT_EQ(g_gesture, GN_CONTEXTMENU);
  wintest::PumpUntil([] { return false; }, 100);
  EXPECT_EQ(Count(WM_LBUTTONUP), 1);  // the hold's release was swallowed
  SetGestureHoldForTest(0);
}

}  // namespace
