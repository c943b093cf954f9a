// The settings pages' list and field rules without windows: moving and
// deleting selected rows, stale and duplicate items, the templates of new
// Today items, and reading the text fields back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/setup/CSetupRules.h"

namespace {

// One table row: the list and its selection flags before the move, then the list and flags the
// move must leave, with name labelling a failing row.
struct MoveCase {
  const char* name;
  std::vector<int> items;
  std::vector<bool> sel;
  std::vector<int> items2;
  std::vector<bool> sel2;
};

// Selected rows climb one place as a block and the row above drops below them. In "block of two",
// rows 2 and 3 rise and 1 falls to third place, giving {2, 3, 1, 4} with flags {1, 1, 0, 0}. When
// the first row is selected the whole move is refused, so row 3 in "first selected" stays put too.
TEST(SetupRules, MoveUpCarriesSelectedRowsAndStopsAtTheTop) {
  const MoveCase cases[] = {
      {"one row", {1, 2, 3}, {0, 0, 1}, {1, 3, 2}, {0, 1, 0}},
      {"block of two", {1, 2, 3, 4}, {0, 1, 1, 0}, {2, 3, 1, 4}, {1, 1, 0, 0}},
      {"apart", {1, 2, 3, 4}, {0, 1, 0, 1}, {2, 1, 4, 3}, {1, 0, 1, 0}},
      {"first selected: nothing", {1, 2, 3}, {1, 0, 1}, {1, 2, 3}, {1, 0, 1}},
      {"nothing selected", {1, 2}, {0, 0}, {1, 2}, {0, 0}},
  };
  for (const MoveCase& c : cases) {
    // Copies, since the cases are const and the move works in place on both vectors.
    std::vector<int> items = c.items;
    std::vector<bool> sel = c.sel;
    MoveSelectedUp(items, sel);
    EXPECT_EQ(items, c.items2) << c.name;
    EXPECT_EQ(sel, c.sel2) << c.name;
  }
  std::vector<int> none;
  std::vector<bool> noSel;
  // An empty list with an empty selection is expected to report false.
  EXPECT_FALSE(MoveSelectedUp(none, noSel));
}

// Mirror of the rule above: the row below a selected block rises over it, and a selected last row
// blocks every move.
TEST(SetupRules, MoveDownIsTheMirrorImage) {
  const MoveCase cases[] = {
      {"one row", {1, 2, 3}, {1, 0, 0}, {2, 1, 3}, {0, 1, 0}},
      {"block of two", {1, 2, 3, 4}, {0, 1, 1, 0}, {1, 4, 2, 3}, {0, 0, 1, 1}},
      {"last selected: nothing", {1, 2, 3}, {1, 0, 1}, {1, 2, 3}, {1, 0, 1}},
  };
  for (const MoveCase& c : cases) {
    std::vector<int> items = c.items;
    std::vector<bool> sel = c.sel;
    MoveSelectedDown(items, sel);
    EXPECT_EQ(items, c.items2) << c.name;
    EXPECT_EQ(sel, c.sel2) << c.name;
  }
}

TEST(SetupRules, DeleteRemovesEverySelectedRow) {
  std::vector<int> items{1, 2, 3, 4, 5};
  std::vector<bool> sel{1, 0, 1, 0, 1};
  // The return is the count removed, and the flags shrink with the list, leaving the two survivors
  // unselected.
  EXPECT_EQ(DeleteSelected(items, sel), 3);
  EXPECT_EQ(items, (std::vector<int>{2, 4}));
  EXPECT_EQ(sel, (std::vector<bool>{0, 0}));
}

TEST(SetupRules, StaleConnectionsAndPlansAreDroppedOtherKindsStay) {
  MainShowList items{{1, u"CMNET", u"CMNET"}, {2, u"旧套餐", u"旧套餐"}, {1, u"WiFi", u"WiFi"}, {5, u"x", u"x"}};
  // Only kinds 1 and 2 are put to the predicate. 旧套餐 and WiFi fail it and go, CMNET passes, and
  // kind 5 stays without being asked, so 2 are removed.
  int removed = DropStaleItems(items, [](const MainShowItem& i) { return i.id == u"CMNET"; });
  EXPECT_EQ(removed, 2);
  EXPECT_EQ(items, (MainShowList{{1, u"CMNET", u"CMNET"}, {5, u"x", u"x"}}));
}

TEST(SetupRules, AddingKeepsOrderAndSkipsItemsAlreadyHeld) {
  MainShowList items{{1, u"CMNET", u"CMNET"}};
  MainShowList chosen{{1, u"CMNET", u"CMNET"}, {1, u"cmnet", u"cmnet"}, {2, u"CMNET", u"CMNET"}, {2, u"包月", u"包月"}};
  // Of four chosen items only the first matches one already held, so three are appended in the
  // chosen order.
  EXPECT_EQ(AppendNewItems(items, chosen), 3);
  // Same kind and same id, letter case counting.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[1].id, u"cmnet");
  EXPECT_EQ(items[2].type, 2);
  EXPECT_EQ(items[3].id, u"包月");
}

TEST(SetupRules, RowTextsNameTheKind) {
  EXPECT_EQ(ShowItemText({1, u"CMNET", u"CMNET"}), u"连接：CMNET");
  EXPECT_EQ(ShowItemText({2, u"包月", u"包月"}), u"资费：包月");
  EXPECT_EQ(ShowItemText({3, u"活动连接", u"活动连接"}), u"活动连接");
}

TEST(SetupRules, NewTodayItemsCarryTheirTemplates) {
  TodayItem conn = TodayItemFor({1, u"CMNET", u"CMNET"});
  EXPECT_EQ(conn.name, u"连接：CMNET");
  // Each placeholder carries the item's id between underscores.
  EXPECT_EQ(conn.connected, u"<连接_CMNET_名称> <连接_CMNET_当前流量> 月 <连接_CMNET_当月流量>");
  EXPECT_EQ(conn.disconnect, u"<连接_CMNET_名称> 日 <连接_CMNET_当日流量> 月 <连接_CMNET_当月流量>");

  TodayItem plan = TodayItemFor({2, u"包月", u"包月"});
  EXPECT_EQ(plan.name, u"资费：包月");
  EXPECT_EQ(plan.connected, u"<资费_包月_名称> <资费_包月_当月流量>/<资费_包月_包月流量> <资费_包月_使用比例>");
  EXPECT_EQ(plan.disconnect, plan.connected);

  TodayItem active = TodayItemFor({3, u"活动连接", u"活动连接"});
  EXPECT_EQ(active.name, u"活动连接");
  EXPECT_EQ(active.connected,
            u"<活动连接_名称> <活动连接_当前流量> 月 <活动连接_当月流量>\n发送 <活动连接_发送> 接收 "
            u"<活动连接_接收>\nIP地址 <活动连接_IP地址> 速度 <活动连接_速度>");
  // The active item's unconnected text reads the last connection's placeholders instead of its
  // own.
  EXPECT_EQ(active.disconnect, u"<上次连接_名称> 日 <上次连接_当日流量> 月 <上次连接_当月流量>");
}

TEST(SetupRules, LongNamesNeverCutAPlaceholderShort) {
  std::u16string name(200, u'N');
  TodayItem t = TodayItemFor({1, name, name});
  // The 200-character name appears three times, so the expected size is 600 plus the template's
  // size with an empty name; anything shorter would mean a placeholder was cut.
  EXPECT_EQ(t.connected.size(), 3 * name.size() + std::u16string(u"<连接__名称> <连接__当前流量> 月 <连接__当月流量>").size());
  EXPECT_EQ(t.connected.back(), u'>');
}

TEST(SetupRules, TextFieldsTrimAndTranslateLineBreaks) {
  // Spaces, tabs, CR and LF go from both ends, and an all-space text becomes empty.
  EXPECT_EQ(TrimSpace(u"  \t名称 \r\n"), u"名称");
  EXPECT_EQ(TrimSpace(u"   "), u"");
  EXPECT_EQ(ToCrLf(u"a\nb\n"), u"a\r\nb\r\n");
  // Only a CR LF pair becomes LF while a lone CR is left as it is, so the round trip below gives
  // back the text.
  EXPECT_EQ(FromCrLf(u"a\r\nb\rc"), u"a\nb\rc");
  EXPECT_EQ(FromCrLf(ToCrLf(u"x\ny")), u"x\ny");
}

TEST(SetupRules, WorkDirGetsItsBackslashAndMustFit) {
  // The text is trimmed and given a trailing backslash when it has none, and empty or all-space
  // text is refused. A backslash plus capacity - 2 letters grows to capacity characters once the
  // backslash is added and is refused, while one letter fewer fits.
  struct Case {
    std::u16string text;
    bool ok;
    std::u16string dir;
  } cases[] = {
      {u"\\Storage Card\\GPRS", true, u"\\Storage Card\\GPRS\\"},
      {u"\\My Documents\\", true, u"\\My Documents\\"},
      {u"  \\Temp  ", true, u"\\Temp\\"},
      {u"", false, u"kept"},
      {u"   ", false, u"kept"},
      {u"\\" + std::u16string(kWorkDirCapacity - 2, u'a'), false, u"kept"},  // 260 with the backslash
      {u"\\" + std::u16string(kWorkDirCapacity - 3, u'a'), true, u"\\" + std::u16string(kWorkDirCapacity - 3, u'a') + u"\\"},
  };
  for (const Case& c : cases) {
    // Preset so a refused text can be seen to leave the folder unchanged.
    std::u16string dir = u"kept";
    EXPECT_EQ(WorkDirFromEdit(c.text, dir), c.ok) << c.text.size();
    EXPECT_EQ(dir, c.dir) << c.text.size();
  }
}

}  // namespace
