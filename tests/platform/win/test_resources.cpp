// Resources of the binary that owns them, modules by ordinal, the clipboard
// between two processes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>

#include "platform/win/Clipboard.h"
#include "platform/win/Menu.h"
#include "platform/win/Module.h"
#include "platform/win/Resource.h"
#include "platform/win/Screen.h"
#include "platform/win/Screenshot.h"
#include "tests/platform/win/DisplayTest.h"

using namespace plat;

namespace {

const MenuTemplateItem kMenu[] = {
    {MF_STRING, 1, u"打开"},
    {MF_POPUP, 0, u"更多"},
    {MF_STRING, 21, u"sub one"},
    {MF_STRING | MF_END, 22, u"sub two"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, 3, u"退出"},
};
const ResourceEntry kResources[] = {
    {ResourceKind::String, 1, u"Peekstrip", 0},
    {ResourceKind::String, 2, u"主程序没有运行", 0},
    {ResourceKind::Menu, 100, kMenu, sizeof kMenu / sizeof kMenu[0]},
};
ResourceRegistration g_registration(kResources);

TEST(Resources, StringsMenusAndImagesOfThisModule) {
  Instance self = GetModuleHandle();
  EXPECT_EQ(LoadString(self, 1), u"Peekstrip");
  EXPECT_EQ(LoadString(nullptr, 2), u"主程序没有运行");  // null is the program
  EXPECT_EQ(LoadString(self, 3), u"");

  HMenu m = LoadMenu(self, 100);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(GetMenuItemCount(m), 4);
  EXPECT_EQ(GetMenuString(m, 0, MF_BYPOSITION), u"打开");
  ASSERT_NE(GetSubMenu(m, 1), nullptr);
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(m, 1)), 2);
  EXPECT_EQ(GetMenuState(m, 2, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
  EXPECT_EQ(GetMenuItemID(m, 3), 3u);
  DestroyMenu(m);
  EXPECT_EQ(LoadMenu(self, 101), nullptr);

  // The icon embedded at build time (a 16x16 green disc), at its size and scaled.
  Image* icon = LoadIcon(self, 8199);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->Width(), 16);
  EXPECT_EQ(ImagePixel(*icon, 8, 8), Rgb(0x20, 0xB0, 0x40));
  EXPECT_EQ(icon->Pixels()[0] >> 24, 0u);  // the corner is transparent
  // Each load is the caller's own: drawing on one leaves the next as built.
  icon->Pixels()[8 * 16 + 8] = 0xFF000000u;
  Image* again = LoadIcon(self, 8199);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, icon);
  EXPECT_EQ(ImagePixel(*again, 8, 8), Rgb(0x20, 0xB0, 0x40));
  DestroyIcon(again);
  DestroyIcon(icon);
  Image* big = LoadIcon(self, 8199, 32, 32);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->Width(), 32);
  DestroyIcon(big);
  EXPECT_EQ(LoadIcon(self, 8198), nullptr);

  // A picture drawn for 96 dpi comes at the screen's dpi: twice as large on
  // the 480x640 screen (unless a shell on the display says otherwise).
  for (const char* screen : {"480x640", "240x320"}) {
    setenv("BYTROVE_SCREEN", screen, 1);
    Image* picture = LoadDpiBitmap(self, 8199);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), ScaleForDpi(16)) << screen;
    EXPECT_EQ(ImagePixel(*picture, picture->Width() / 2, picture->Height() / 2), Rgb(0x20, 0xB0, 0x40));
    DeleteBitmap(picture);
  }
  unsetenv("BYTROVE_SCREEN");
  EXPECT_EQ(LoadDpiBitmap(self, 8198), nullptr);
}

TEST(Modules, MissingLibrariesAndOrdinalsFail) {
  EXPECT_EQ(LoadLibrary(u"/nonexistent/lib.dll"), nullptr);
  EXPECT_EQ(GetProcAddress(nullptr, 240), nullptr);
  EXPECT_FALSE(FreeLibrary(nullptr));
  EXPECT_EQ(ModuleOf(reinterpret_cast<const void*>(&LoadLibrary)), GetModuleHandle());
}

std::string PeerPath() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path(self, n > 0 ? n : 0);
  return path.substr(0, path.rfind('/')) + "/win_test_peer";
}

std::string RunCommand(const std::string& command) {
  std::string out;
  if (FILE* f = popen(command.c_str(), "r")) {
    char buf[256];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    pclose(f);
  }
  return out;
}

TEST(Clipboard, UnicodeTextTravelsBothWaysBetweenProcesses) {
  REQUIRE_DISPLAY();
  ASSERT_TRUE(SetClipboardText(u"流量 12.3 MB"));
  std::u16string text;
  ASSERT_TRUE(GetClipboardText(text));
  EXPECT_EQ(text, u"流量 12.3 MB");

  // The other process asks while this one answers from its loop.
  auto got = std::async(std::launch::async, [] { return RunCommand("'" + PeerPath() + "' --clipboard-get"); });
  ASSERT_TRUE(wintest::PumpUntil([&] { return got.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, 5000));
  EXPECT_EQ(got.get(), "流量 12.3 MB");

  FILE* peer = popen(("'" + PeerPath() + "' --clipboard-set '今日 text'").c_str(), "r");
  ASSERT_NE(peer, nullptr);
  char line[16] = {};
  ASSERT_NE(fgets(line, sizeof line, peer), nullptr);  // "set": it owns the clipboard now
  ASSERT_TRUE(GetClipboardText(text));
  EXPECT_EQ(text, u"今日 text");
  pclose(peer);
}

}  // namespace
