// Text typed on the keyboard is the text stored: every printable key gives
// its character and no navigation key, Home and End move, and a figure in a
// field can be typed over.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>

#include "platform/controls/Edit.h"
#include "platform/win/Automation.h"
#include "platform/win/KeyMap.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowObject.h"
#include "tests/platform/win/DisplayTest.h"

using namespace plat;
using wintest::PumpUntil;

namespace {

bool IsNavigationKey(std::uint32_t vk) {
  switch (vk) {
    case VK_BACK: case VK_TAB: case VK_RETURN: case VK_ESCAPE: case VK_PRIOR: case VK_NEXT:
    case VK_END: case VK_HOME: case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
    case VK_INSERT: case VK_DELETE:
      return true;
    default:
      return false;
  }
}

TEST(KeyMap, PrintableKeysTypeTheirCharacterAndMoveNothing) {
  for (unsigned long c = 0x21; c <= 0x7E; ++c) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c)));
    EXPECT_EQ(CharOfSym(c), static_cast<char16_t>(c));
    std::uint32_t vk = VirtualKeyOfSym(c);
    EXPECT_NE(vk, 0u);
    EXPECT_FALSE(IsNavigationKey(vk)) << "vk " << vk;
  }
  // A character from an input method has a key that is no command either.
  EXPECT_EQ(VirtualKeyOfSym(0x01006D41), VK_PACKET);  // 流
  EXPECT_EQ(CharOfSym(0x01006D41), u'流');
}

TEST(KeyMap, NavigationKeysTypeNothing) {
  struct Case {
    unsigned long sym;
    std::uint32_t vk;
  } const cases[] = {{XK_Left, VK_LEFT},   {XK_Up, VK_UP},         {XK_Delete, VK_DELETE},
                     {XK_Home, VK_HOME},   {XK_End, VK_END},       {XK_Prior, VK_PRIOR},
                     {XK_Next, VK_NEXT},   {XK_KP_Home, VK_HOME},  {XK_F3, VK_F1 + 2},
                     {XK_Control_L, VK_CONTROL}};
  for (const Case& c : cases) {
    EXPECT_EQ(VirtualKeyOfSym(c.sym), c.vk) << c.sym;
    EXPECT_EQ(CharOfSym(c.sym), 0) << c.sym;
  }
}

class TypingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DISPLAY();
    ASSERT_TRUE(host.Create(0, {}, u"typing", WS_VISIBLE, {0, 0, 240, 120}, 0, 0));
    ASSERT_TRUE(edit.CreateControl(host.GetHwnd(), 101, {10, 10, 230, 32}, WS_VISIBLE | WS_TABSTOP));
    ASSERT_TRUE(other.CreateControl(host.GetHwnd(), 102, {10, 40, 230, 62}, WS_VISIBLE | WS_TABSTOP, u"100"));
    PumpUntil([] { return false; }, 100);
    SetFocus(edit.GetHwnd());
    PumpUntil([&] { return edit.HasFocus(); });
  }
  void Type(std::u16string_view text, const std::u16string& expect) {
    ASSERT_TRUE(SendText(text));
    EXPECT_TRUE(PumpUntil([&] { return edit.GetText() == expect; }, 3000))
        << "typed " << std::string(text.begin(), text.end()) << ", stored "
        << std::string(edit.GetText().begin(), edit.GetText().end());
  }
  void Key(std::uint32_t vk, bool shift = false, bool control = false) {
    ASSERT_TRUE(SendKey(vk, shift, control));
    PumpUntil([] { return false; }, 120);
  }
  WindowObject host;
  Edit edit, other;
};

TEST_F(TypingTest, PunctuationIsStoredAsTyped) {
  const std::u16string typed[] = {
      u"50%",  u"3.5", u"a&b", u"(x)", u"$#!", u"'q'", u"a-b_c", u"1+1=2", u"x;y:z", u"<a/b>?",
      u"[1]{2}", u"\"q\"", u"~`|", u"@^*", u"a, b.",
  };
  for (const std::u16string& t : typed) {
    edit.SetText(u"");
    Type(t, t);
  }
  // A backslash too, and the dot does not delete what precedes it.
  edit.SetText(u"");
  Type(u"c:\\a.b", u"c:\\a.b");
}

TEST_F(TypingTest, HomeAndEndMoveTheCaret) {
  Type(u"bc", u"bc");
  Key(VK_HOME);
  Type(u"a", u"abc");
  Key(VK_END);
  Type(u"d", u"abcd");
  // Shift+Home selects back to the start; typing replaces it.
  Key(VK_HOME, true);
  Type(u"z", u"z");
}

TEST_F(TypingTest, AFigureCanBeTypedOver) {
  // By keys: the field taken by Tab has its text selected.
  SetFocus(other.GetHwnd());
  PumpUntil([&] { return other.HasFocus(); });
  ASSERT_TRUE(SendText(u"25"));
  EXPECT_TRUE(PumpUntil([&] { return other.GetText() == u"25"; }));
  // Control+A selects all again.
  Key('A', false, true);
  ASSERT_TRUE(SendText(u"7"));
  EXPECT_TRUE(PumpUntil([&] { return other.GetText() == u"7"; }));
  // By stylus: the tap that gives the focus selects the whole text.
  SetFocus(edit.GetHwnd());
  PumpUntil([&] { return edit.HasFocus(); });
  Point p{30, 10};
  ClientToScreen(other.GetHwnd(), p);
  ASSERT_TRUE(SendTap(p));
  ASSERT_TRUE(PumpUntil([&] { return other.HasFocus(); }));
  PumpUntil([] { return false; }, 100);
  ASSERT_TRUE(SendText(u"42"));
  EXPECT_TRUE(PumpUntil([&] { return other.GetText() == u"42"; }));
  // A second tap places the caret: typing inserts.
  ASSERT_TRUE(SendTap(p));
  PumpUntil([] { return false; }, 150);
  ASSERT_TRUE(SendText(u"0"));
  EXPECT_TRUE(PumpUntil([&] { return other.GetText().size() == 3; }));
}

}  // namespace
