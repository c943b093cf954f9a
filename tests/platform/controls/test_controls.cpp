// Controls driven by real keys and taps through the X server: an edit, a
// list view, a tree view, a track bar. The parent records what reaches it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/controls/ComboBox.h"
#include "platform/controls/ComboPopup.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListView.h"
#include "platform/controls/Notifications.h"
#include "platform/controls/TrackBar.h"
#include "platform/controls/TreeView.h"
#include "platform/base/Text.h"
#include "platform/win/Automation.h"
#include "platform/win/Message.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowObject.h"
#include "tests/platform/win/DisplayTest.h"

using namespace plat;
using wintest::PumpUntil;

namespace {

struct Report {
  std::uint32_t message;
  int id;
  std::uint32_t code;  // WM_COMMAND code, WM_NOTIFY code or WM_HSCROLL code
  int item;            // list view row, scroll position
};

class Host : public WindowObject {
 public:
  std::vector<Report> reports;
  std::uint32_t vetoCode = 0;  // a WM_NOTIFY code answered nonzero

  LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override {
    if (message == WM_COMMAND && lParam) {
      reports.push_back({message, LowWord(wParam), static_cast<std::uint32_t>(HighWord(wParam)), 0});
      return 0;
    }
    if (message == WM_NOTIFY) {
      auto* hdr = reinterpret_cast<NmHdr*>(lParam);
      int item = -1;
      if (hdr->code == LVN_ITEMCHANGED || hdr->code == NM_CLICK || hdr->code == NM_DBLCLK)
        item = reinterpret_cast<NmListView*>(lParam)->iItem;
      reports.push_back({message, static_cast<int>(hdr->idFrom), hdr->code, item});
      return hdr->code == vetoCode ? 1 : 0;
    }
    if (message == WM_HSCROLL) {
      reports.push_back({message, GetDlgCtrlID(static_cast<Hwnd>(lParam)), static_cast<std::uint32_t>(LowWord(wParam)),
                         HighWord(wParam)});
      return 0;
    }
    return WindowObject::HandleMessage(message, wParam, lParam);
  }
  int Count(std::uint32_t code) const {
    int n = 0;
    for (const Report& r : reports) n += r.code == code;
    return n;
  }
};

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DISPLAY();
    ASSERT_TRUE(host.Create(0, {}, u"controls", WS_VISIBLE, {0, 0, 240, 300}, 0, 0));
    PumpUntil([] { return false; }, 100);
  }
  // Waits until the focus window has a key's effect.
  void Key(std::uint32_t vk, const std::function<bool()>& done) {
    ASSERT_TRUE(SendKey(vk));
    if (done) EXPECT_TRUE(PumpUntil(done, 2000)) << "key " << vk;
    else PumpUntil([] { return false; }, 150);
  }
  void Tap(Hwnd control, Point client, const std::function<bool()>& done, int line = __builtin_LINE()) {
    ClientToScreen(control, client);
    ASSERT_TRUE(SendTap(client));
    EXPECT_TRUE(PumpUntil(done, 2000)) << "tap from line " << line;
  }
  Host host;
};

TEST_F(ControlsTest, EditTakesKeysAndReportsEachChange) {
  Edit edit, number;
  ASSERT_TRUE(edit.CreateControl(host.GetHwnd(), 101, {10, 10, 200, 32}, WS_VISIBLE | WS_TABSTOP, u"ab"));
  ASSERT_TRUE(number.CreateControl(host.GetHwnd(), 102, {10, 40, 200, 62}, WS_VISIBLE | ES_NUMBER));
  SetFocus(edit.GetHwnd());
  PumpUntil([] { return false; }, 50);
  // Focus selects everything; End collapses; typing and Back edit at the caret.
  edit.SetSel(2, 2);
  Key('C', [&] { return edit.GetText() == u"abc"; });
  Key(VK_LEFT, [&] { return edit.State().Caret() == 2; });
  Key(VK_BACK, [&] { return edit.GetText() == u"ac"; });
  EXPECT_EQ(host.Count(EN_CHANGE), 2);

  // Shift+Left selects (the key router delivers Shift as its own key).
  PostMessage(edit.GetHwnd(), WM_KEYDOWN, VK_SHIFT, 1);
  PostMessage(edit.GetHwnd(), WM_KEYDOWN, VK_LEFT, 1);
  PostMessage(edit.GetHwnd(), WM_KEYUP, VK_SHIFT, 1);
  PumpUntil([&] { return edit.State().HasSelection(); });
  int s = 0, e = 0;
  edit.GetSel(s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 1);
  Key('Z', [&] { return edit.GetText() == u"zc"; });
  EXPECT_EQ(GetWindowText(edit.GetHwnd()), u"zc");

  edit.SetReadOnly(true);
  Key('Q', nullptr);  // refused: nothing changes
  EXPECT_EQ(edit.GetText(), u"zc");

  // The numeric edit takes digits only; a tap gives it the focus.
  Tap(number.GetHwnd(), {20, 10}, [&] { return number.HasFocus(); });
  Key('A', nullptr);
  Key('7', [&] { return number.GetText() == u"7"; });
  EXPECT_EQ(number.GetText(), u"7");
}

TEST_F(ControlsTest, ListViewSelectsByTapAndKeysAndNotifies) {
  ListView list;
  ASSERT_TRUE(list.CreateControl(host.GetHwnd(), 200, {0, 0, 240, 200}, WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL));
  list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  list.InsertColumn(0, u"时间", 130);
  list.InsertColumn(1, u"流量", 70, LVCFMT_RIGHT);
  for (int i = 0; i < 20; ++i) {
    int row = list.InsertItem(i, u"row", 1000 + i);
    list.SetItemText(row, 1, u"1.5K");
  }
  Rect third;
  ASSERT_TRUE(list.GetItemRect(2, third));
  Tap(list.GetHwnd(), {20, third.top + 3}, [&] { return list.GetItemState(2, LVIS_SELECTED) != 0; });
  EXPECT_EQ(list.GetSelectedCount(), 1);
  EXPECT_EQ(host.Count(NM_CLICK), 1);
  EXPECT_TRUE(list.HasFocus());

  host.reports.clear();
  Key(VK_DOWN, [&] { return list.GetItemState(3, LVIS_SELECTED) != 0; });
  EXPECT_EQ(list.GetItemState(2, LVIS_SELECTED), 0u);
  // The old row is deselected before the new one is selected.
  std::vector<int> changed;
  for (const Report& r : host.reports)
    if (r.code == LVN_ITEMCHANGED) changed.push_back(r.item);
  EXPECT_EQ(changed, (std::vector<int>{2, 3}));

  // A veto of LVN_ITEMCHANGING keeps the selection where it is.
  host.vetoCode = LVN_ITEMCHANGING;
  host.reports.clear();
  Key(VK_DOWN, [&] { return host.Count(LVN_ITEMCHANGING) > 0; });
  EXPECT_NE(list.GetItemState(3, LVIS_SELECTED), 0u);
  host.vetoCode = 0;

  // Walking down past the page scrolls the selection into view.
  for (int i = 0; i < 12; ++i) PostMessage(list.GetHwnd(), WM_KEYDOWN, VK_DOWN, 1);
  PumpUntil([&] { return list.GetNextItem(-1, LVIS_SELECTED) == 15; });
  EXPECT_GT(list.GetTopIndex(), 0);
  Rect shown;
  EXPECT_TRUE(list.GetItemRect(15, shown));
  EXPECT_LE(shown.bottom, 200);

  // A second tap on the selected row is a double tap.
  ASSERT_TRUE(list.GetItemRect(15, shown));
  host.reports.clear();
  Tap(list.GetHwnd(), {20, shown.top + 3}, [&] { return host.Count(NM_CLICK) == 1; });
  Tap(list.GetHwnd(), {20, shown.top + 3}, [&] { return host.Count(NM_DBLCLK) > 0; });
}

TEST_F(ControlsTest, TreeViewFillsChildrenOnFirstExpansion) {
  class FolderHost : public Host {
   public:
    TreeView* tree = nullptr;
    LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override {
      if (message == WM_NOTIFY && reinterpret_cast<NmHdr*>(lParam)->code == TVN_ITEMEXPANDING) {
        auto* nm = reinterpret_cast<NmTreeView*>(lParam);
        if (nm->action == TVE_EXPAND && !tree->GetChildItem(nm->itemNew)) {
          tree->InsertItem(u"Bytrove", nm->itemNew);
          tree->InsertItem(u"Tools", nm->itemNew);
        }
      }
      return Host::HandleMessage(message, wParam, lParam);
    }
  } folders;
  ASSERT_TRUE(folders.Create(0, {}, u"tree", WS_VISIBLE, {0, 0, 240, 300}, 0, 0));
  TreeView tree;
  folders.tree = &tree;
  ASSERT_TRUE(tree.CreateControl(folders.GetHwnd(), 300, {0, 0, 240, 200}, WS_VISIBLE | TVS_HASBUTTONS));
  TreeItem root = tree.InsertItem(u"\\");
  TreeItem program = tree.InsertItem(u"Program Files", root);
  tree.InsertItem(u"My Documents", root);
  tree.SetHasChildren(program, true);
  tree.Expand(root, TVE_EXPAND);
  SetFocus(tree.GetHwnd());
  tree.SelectItem(program);
  folders.reports.clear();

  Key(VK_RIGHT, [&] { return tree.IsExpanded(program); });
  EXPECT_EQ(tree.GetItemText(tree.GetChildItem(program)), u"Bytrove");
  Key(VK_DOWN, [&] { return tree.GetSelectedItem() == tree.GetChildItem(program); });
  Key(VK_LEFT, [&] { return tree.GetSelectedItem() == program; });
  Key(VK_LEFT, [&] { return !tree.IsExpanded(program); });
  EXPECT_EQ(folders.Count(TVN_ITEMEXPANDING), 2);  // open and close
  EXPECT_EQ(tree.GetCount(), 5);

  // Expanding again finds the children already there: no duplicates.
  Rect r;
  ASSERT_TRUE(tree.GetItemRect(program, r));
  Tap(tree.GetHwnd(), {r.left + 2 + 14 + 3, r.top + 4}, [&] { return tree.IsExpanded(program); });
  EXPECT_EQ(tree.GetCount(), 5);
}

TEST_F(ControlsTest, TrackBarReportsWhileTheThumbMoves) {
  TrackBar bar;
  ASSERT_TRUE(bar.CreateControl(host.GetHwnd(), 8328, {10, 10, 210, 40}, WS_VISIBLE | WS_TABSTOP));
  bar.SetRange(1, 100);
  bar.SetPos(50);
  EXPECT_TRUE(host.reports.empty());  // code changes are silent
  Tap(bar.GetHwnd(), {200 - 6, 15}, [&] { return host.Count(TB_ENDTRACK) > 0; });
  EXPECT_EQ(bar.GetPos(), 100);
  EXPECT_GE(host.Count(TB_THUMBPOSITION), 1);
  EXPECT_EQ(host.reports.back().id, 8328);
  SetFocus(bar.GetHwnd());
  Key(VK_LEFT, [&] { return bar.GetPos() == 99; });
  EXPECT_EQ(host.Count(TB_LINEUP), 1);
}

// A long dropped list scrolls: it opens on the chosen entry, the stylus
// reaches the last entry through the bar, and the keys keep the marked entry
// in view. The list runs its own loop while open, so a second thread plays
// the user; each round taps the top row shown, which tells where it stood.
TEST_F(ControlsTest, ALongDroppedListScrollsByBarAndKeys) {
  ComboBox days;
  ASSERT_TRUE(days.CreateControl(host.GetHwnd(), 300, {10, 10, 120, 32}, WS_VISIBLE | WS_TABSTOP));
  for (int d = 1; d <= 31; ++d) days.AddString(Utf8ToWide(std::to_string(d)));
  Rect combo;
  GetWindowRect(days.GetHwnd(), combo);
  const int rows = 8;

  auto play = [&](int selected, const std::function<void(const Rect&)>& inside, bool byKey) {
    days.SetCurSel(selected);
    std::atomic<bool> over{false};
    std::thread user([&] {
      if (byKey) SendKey(VK_RETURN);
      else SendTap({combo.left + 20, combo.top + 10});
      Hwnd popup = 0;
      for (int i = 0; i < 200 && !popup; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        popup = FindWindow(u"ComboLBox", u"");
      }
      Rect r;
      if (popup && GetWindowRect(popup, r)) {
        inside(r);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        SendTap({r.left + 10, r.top + 4});  // the top row shown
      }
      over = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return over.load() && !FindWindow(u"ComboLBox", u""); }, 15000));
    user.join();
    return days.GetCurSel();
  };

  // Opened on day 15, the list shows it in its middle.
  EXPECT_EQ(play(14, [](const Rect&) {}, false), 14 - rows / 2);
  // Three taps low on the bar page down to the end: the top row is day 24.
  EXPECT_EQ(play(0, [](const Rect& r) {
    for (int i = 0; i < 3; ++i) {
      SendTap({r.right - 4, r.bottom - 6});
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }, false), 31 - rows);
  // Twenty presses of Down from day 1 scroll day 21 into the last row.
  SetFocus(days.GetHwnd());
  PumpUntil([] { return false; }, 50);
  EXPECT_EQ(play(0, [](const Rect&) {
    for (int i = 0; i < 20; ++i) SendKey(VK_DOWN);
  }, true), 20 - rows + 1);
  // End marks the last day and Home the first, each brought into view.
  EXPECT_EQ(play(0, [](const Rect&) { SendKey(VK_END); }, true), 31 - rows);
  EXPECT_EQ(play(30, [](const Rect&) { SendKey(VK_HOME); }, true), 0);
}

}  // namespace
