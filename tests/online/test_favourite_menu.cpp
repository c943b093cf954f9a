// Bookmark lists as menus: captions and their letters, commands, empty
// groups, the user's submenu and which list a command opens.
#include <gtest/gtest.h>

#include <string>

#include "online/CVelFavourite.h"
#include "platform/base/Text.h"
#include "tests/online/OnlineFixture.h"

namespace {

std::string ListFile(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Bytrove><Version value=\"3\"/>" + body + "</Bytrove>\n";
}

// A menu as text: popups as caption{...}, items as caption=command.
std::string Dump(plat::HMenu menu) {
  std::string out;
  for (int i = 0; i < plat::GetMenuItemCount(menu); ++i) {
    if (!out.empty()) out += ' ';
    out += plat::WideToUtf8(plat::GetMenuString(menu, static_cast<std::uint32_t>(i), plat::MF_BYPOSITION));
    if (plat::HMenu sub = plat::GetSubMenu(menu, i))
      out += "{" + Dump(sub) + "}";
    else
      out += "=" + std::to_string(plat::GetMenuItemID(menu, i));
  }
  return out;
}

class FavouriteMenu : public onlinetest::DeviceRoot {
 protected:
  void OpenList(CVelFavourite& list, const char16_t* path, const std::string& body) {
    WriteDeviceFile(path, ListFile(body));
    list.Open(path);
  }
};

TEST_F(FavouriteMenu, GroupsBecomePopupsAndLinksCommandsLetteredPerLevel) {
  CVelFavourite list;
  // Links before groups in the file; a group holding only an empty group is
  // left out and takes no letter.
  OpenList(list, u"\\d\\Favourite.xml",
           "<a href=\"http://n.example/\">News</a>"
           "<Group name=\"Empty\"><Group name=\"Inner\"/></Group>"
           "<Group name=\"Mail\"><a href=\"http://m1/\">One</a><a href=\"http://m2/\">Two</a></Group>"
           "<a href=\"http://w/\">\xe5\xa4\xa9\xe6\xb0\x94</a>");
  plat::HMenu menu = plat::CreatePopupMenu();
  EXPECT_EQ(list.BuildMenu(menu, 4864), 3);
  EXPECT_EQ(Dump(menu), "Mail(&A){One(&A)=4865 Two(&B)=4866} News(&B)=4867 \xe5\xa4\xa9\xe6\xb0\x94(&C)=4868");
  // A second build on a fresh menu gives the same ids: the tree is kept.
  plat::HMenu again = plat::CreatePopupMenu();
  list.BuildMenu(again, 4864);
  EXPECT_EQ(Dump(again), Dump(menu));
  // The menus own every popup: destroying them and building once more is
  // safe (the sanitizers watch).
  plat::DestroyMenu(menu);
  plat::DestroyMenu(again);
  plat::HMenu third = plat::CreatePopupMenu();
  EXPECT_EQ(list.BuildMenu(third, 0), 3);
  plat::DestroyMenu(third);
}

TEST_F(FavouriteMenu, LettersRunPastZAndCommandsStopAtTheLimit) {
  std::string links;
  for (int i = 0; i < 28; ++i) links += "<a href=\"http://x/" + std::to_string(i) + "\">L</a>";
  CVelFavourite list;
  OpenList(list, u"\\d\\Favourite.xml", links);
  plat::HMenu menu = plat::CreatePopupMenu();
  EXPECT_EQ(list.BuildMenu(menu, 100), 28);
  EXPECT_EQ(plat::WideToUtf8(plat::GetMenuString(menu, 25, plat::MF_BYPOSITION)), "L(&Z)");
  EXPECT_EQ(plat::WideToUtf8(plat::GetMenuString(menu, 26, plat::MF_BYPOSITION)), "L(&[)");
  plat::DestroyMenu(menu);

  // With a limit, a link whose command would reach it is not offered.
  menu = plat::CreatePopupMenu();
  EXPECT_EQ(list.BuildMenu(menu, 5100, 5120), 19);
  EXPECT_EQ(plat::GetMenuItemID(menu, 18), 5119u);
  plat::DestroyMenu(menu);
}

TEST_F(FavouriteMenu, UserListGoesInAsALetteredSubmenuOnlyWhenItHasItems) {
  CVelFavourite maker, mine, empty;
  OpenList(maker, u"\\d\\Favourite.xml", "<a href=\"http://a/\">A</a><a href=\"http://b/\">B</a>");
  OpenList(mine, u"\\d\\MyFavourite.xml", "<a href=\"http://mine/\">Mine</a>");
  OpenList(empty, u"\\d\\None.xml", "<Group name=\"G\"/>");

  plat::HMenu menu = plat::CreatePopupMenu();
  maker.BuildMenu(menu, 4864);
  const std::uint32_t userBase = 4864 + static_cast<std::uint32_t>(maker.GetNextId());
  EXPECT_FALSE(empty.AppendAsSubmenu(menu, plat::GetMenuItemCount(menu), userBase, u"\u4e2a\u4eba"));
  EXPECT_TRUE(mine.AppendAsSubmenu(menu, plat::GetMenuItemCount(menu), userBase, u"\u4e2a\u4eba"));
  EXPECT_EQ(Dump(menu), "A(&A)=4865 B(&B)=4866 \xe4\xb8\xaa\xe4\xba\xba(&C){Mine(&A)=4868}");
  plat::DestroyMenu(menu);

  // Commands back to lists: offset = command - 4864.
  struct Case {
    std::int32_t offset;
    CVelFavourite* list;
    std::int32_t id;
  } cases[] = {{1, &maker, 1}, {2, &maker, 2}, {3, &maker, 3}, {4, &mine, 1}, {0, nullptr, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    std::int32_t id = -1;
    EXPECT_EQ(CVelFavourite::ListForCommand(&maker, &mine, c.offset, id), c.list);
    EXPECT_EQ(id, c.id);
  }
  char16_t address[256] = {};
  std::int32_t id = 0;
  CVelFavourite* list = CVelFavourite::ListForCommand(&maker, &mine, 4868 - 4864, id);
  ASSERT_EQ(list, &mine);
  EXPECT_EQ(list->GetAddress(id, address, 256), 13);
  EXPECT_EQ(std::u16string(address), u"http://mine/");
}

}  // namespace
