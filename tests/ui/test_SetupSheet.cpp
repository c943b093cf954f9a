// The settings sheet on a display (DISPLAY): each page loading and storing
// its fields, the list pages with their chooser and editor, the Today
// delete question and the editor's refusals, the slider moving the icon
// through the owner, and the sheet's picture for the docs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "monitor/CDataCenter.h"
#include "platform/controls/CheckBox.h"
#include "platform/controls/Edit.h"
#include "platform/fs/DeviceFs.h"
#include "platform/registry/Registry.h"
#include "platform/win/Message.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/Screenshot.h"
#include "platform/win/Window.h"
#include "platform/win/WindowObject.h"
#include "tariff/PlanStore.h"
#include "tests/platform/win/DisplayTest.h"
#include "ui/setup/CSelShowDlg.h"
#include "ui/setup/CSetupCopy.h"
#include "ui/setup/CSetupRules.h"
#include "ui/setup/CSetupSheet.h"
#include "ui/setup/CTodayConfigDlg.h"

using namespace plat;

namespace {

// The condition is never met, so this processes messages for the full ms milliseconds.
void Pump(int ms) { wintest::PumpUntil([] { return false; }, ms); }

// Sends WM_COMMAND with the id in the low word and a zero notification code, returning only after
// the target has handled it.
void Command(Hwnd to, int id) { SendMessage(to, WM_COMMAND, MakeWParam(id, 0), 0); }

// Reads a fixed record buffer up to its first null.
std::u16string Text(const char16_t* buffer) { return std::u16string(buffer); }

std::vector<std::u16string> Rows(CListBoxST& list) {
  std::vector<std::u16string> out;
  for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.GetString(i));
  return out;
}

// Records the requests the sheet passes on.
class Owner : public WindowObject {
 public:
  // Each kMsgSetupRequest's wParam and lParam in arrival order; the message is answered with 1,
  // and every other message goes to the default handling.
  std::vector<std::pair<WParam, LParam>> requests;
  LResult HandleMessage(std::uint32_t m, WParam w, LParam l) override {
    if (m == kMsgSetupRequest) {
      requests.emplace_back(w, l);
      return 1;
    }
    return WindowObject::HandleMessage(m, w, l);
  }
};

// Each test gets a fresh temporary device root and registry, a data center over the program folder
// holding two connections and one plan, and a CSetupCopy made last so it is built from the filled
// model.
class SetupSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DISPLAY();
    char pattern[] = "/tmp/bytrove-setup-XXXXXX";
    root_ = ::mkdtemp(pattern);
    SetDeviceRootForTest(root_);
    ResetRegistryForTest();
    ASSERT_TRUE(CreateDirectory(u"\\Program Files"));
    ASSERT_TRUE(CreateDirectory(u"\\Program Files\\Bytrove"));
    model_ = std::make_unique<CDataCenter>(u"\\Program Files\\Bytrove\\", 0);
    model_->AddConnection(u"CMNET");
    model_->AddConnection(u"WiFi");
    TariffPlan plan;
    SetPlanText(plan.name, u"包月");
    // The plan store is changed only between Lock and Unlock, and Add is expected to return 1 for
    // this plan.
    model_->Lock();
    ASSERT_EQ(model_->Plans()->Add(plan), 1);
    model_->Unlock();
    copy_ = std::make_unique<CSetupCopy>(*model_);
  }
  // Hooks are cleared first so none carries into the next test, then the copy goes before the
  // model it was built from.
  void TearDown() override {
    SetDialogHookForTest({});
    SetMessageBoxHookForTest({});
    copy_.reset();
    model_.reset();
    // With no root_ there is no folder or registry to undo.
    if (root_.empty()) return;
    ResetRegistryForTest();
    SetDeviceRootForTest("");
    std::filesystem::remove_all(root_);
  }
  // The record the sheet's field pages load from and store into.
  SettingsRecord& Record() { return copy_->record; }

  // Runs the sheet; `drive` acts on it and ends it. Nested dialogs go to
  // `nested`.
  bool Run(std::function<void(CSetupSheet&)> drive, std::function<void(Dialog&)> nested = {}, Hwnd owner = 0) {
    CSetupSheet sheet(model_.get(), &Record());
    // The hook runs as each dialog starts its modal loop. The sheet gets 50 ms of messages to lay
    // out its first page before drive acts, and nested dialogs go to nested, or are cancelled when
    // none is given.
    SetDialogHookForTest([&](Dialog& d) {
      if (&d == &sheet) {
        Pump(50);
        drive(sheet);
      } else if (nested) {
        nested(d);
      } else {
        d.EndDialog(IDCANCEL);
      }
    });
    // True only when the sheet ends with IDOK; owner, when given, receives the sheet's requests.
    return sheet.DoModal(owner) == IDOK;
  }

  std::string root_;
  std::unique_ptr<CDataCenter> model_;
  std::unique_ptr<CSetupCopy> copy_;
};

TEST_F(SetupSheet, SystemPageStoresOnOkWithTheBookmarkRuleAndTheBackslash) {
  Record().favouriteVisible = 1;
  Record().favouriteAutoDownload = 1;
  Record().notificationPosition = 77;
  Record().notificationVisible = 1;
  // Unticking the bookmarks box clears and disables the update box. Ticking it again enables the
  // box but leaves it cleared, so favouriteAutoDownload is stored as 0.
  bool ok = Run([](CSetupSheet& s) {
    CSetupSystemEx& page = s.SystemPage();
    auto* bookmarks = page.GetItem<CheckBox>(4864);
    auto* update = page.GetItem<CheckBox>(8311);
    EXPECT_EQ(update->GetCheck(), BST_CHECKED);
    bookmarks->Click();
    EXPECT_EQ(update->GetCheck(), BST_UNCHECKED);
    EXPECT_FALSE(IsWindowEnabled(update->GetHwnd()));
    bookmarks->Click();
    EXPECT_TRUE(IsWindowEnabled(update->GetHwnd()));
    EXPECT_EQ(update->GetCheck(), BST_UNCHECKED);  // stays cleared
    // This click turns off the flag checked below as flowIntelVisible.
    page.GetItem<CheckBox>(8312)->Click();
    page.GetItem<Edit>(8308)->SetText(u"\\Storage Card\\GPRS");
    // The page's own OK command ends the sheet, so it is sent to the page and not to the sheet.
    Command(page.GetHwnd(), kCmdSetupOk);
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(Text(Record().workDir), u"\\Storage Card\\GPRS\\");
  EXPECT_EQ(Record().favouriteVisible, 1);
  EXPECT_EQ(Record().favouriteAutoDownload, 0);
  EXPECT_EQ(Record().flowIntelVisible, 0);  // was on in the model's defaults
  // The title-bar page was never shown: its fields are as they were.
  EXPECT_EQ(Record().notificationPosition, 77);
  EXPECT_EQ(Record().notificationVisible, 1);
}

TEST_F(SetupSheet, CancelStoresNothingFromTheFieldPages) {
  std::u16string before = Text(Record().workDir);
  bool ok = Run([](CSetupSheet& s) {
    // The edit is changed, but cancelling leaves workDir as it was.
    s.SystemPage().GetItem<Edit>(8308)->SetText(u"\\elsewhere");
    Command(s.SystemPage().GetHwnd(), kCmdSetupCancel);
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(Text(Record().workDir), before);
}

TEST_F(SetupSheet, MainShowDropsStaleItemsAndAddsNoDuplicates) {
  // Gone and 旧 are not in the model, so loading the page drops them and only two rows show.
  copy_->mainShow = {{1, u"CMNET", u"CMNET"}, {1, u"Gone", u"Gone"}, {2, u"包月", u"包月"}, {2, u"旧", u"旧"}};
  std::vector<std::u16string> offered;
  Run(
      [&](CSetupSheet& s) {
        ASSERT_TRUE(s.SetActivePage(1));
        CSetupMainShow& page = s.MainShowPage();
        EXPECT_EQ(Rows(page.List()), (std::vector<std::u16string>{u"连接：CMNET", u"资费：包月"}));
        // Add runs the chooser below as a nested dialog.
        page.Add();
        EXPECT_TRUE(page.Changed());
        EXPECT_EQ(Rows(page.List()), (std::vector<std::u16string>{u"连接：CMNET", u"资费：包月", u"连接：WiFi"}));
        // WiFi up by one, then the first row up: nothing.
        page.List().SetSel(2, true);
        page.MoveUp();
        EXPECT_EQ(Rows(page.List()), (std::vector<std::u16string>{u"连接：CMNET", u"连接：WiFi", u"资费：包月"}));
        EXPECT_TRUE(page.List().GetSel(1));
        page.List().SetSel(1, false);
        page.List().SetSel(0, true);
        page.MoveUp();
        EXPECT_EQ(page.List().GetString(0), u"连接：CMNET");
        // With row 0 still selected, Delete removes CMNET, leaving WiFi then 包月.
        page.Delete();
        Command(s.GetHwnd(), IDOK);
      },
      [&](Dialog& d) {
        // The chooser offers every connection, then every plan, from the model. Of the two ticked,
        // CMNET is already held, so only WiFi is appended.
        auto& chooser = dynamic_cast<CSelShowDlg&>(d);
        for (int i = 0; i < chooser.List().GetCount(); ++i) offered.push_back(chooser.List().GetString(i));
        chooser.List().Toggle(0);  // CMNET, already on the list
        chooser.List().Toggle(1);  // WiFi
        Command(d.GetHwnd(), IDOK);
      });
  EXPECT_EQ(offered, (std::vector<std::u16string>{u"连接：CMNET", u"连接：WiFi", u"资费：包月"}));
  // The stored list follows the page's rows after the move and the delete.
  EXPECT_EQ(copy_->mainShow, (MainShowList{{1, u"WiFi", u"WiFi"}, {2, u"包月", u"包月"}}));
}

TEST_F(SetupSheet, TodayPageAddsAsksBeforeDeletingAndEditsWithRefusals) {
  copy_->today.clear();
  Record().todayVisible = 1;
  int chooserRuns = 0;
  std::vector<MessageBoxRequest> boxes;
  int answer = IDNO;
  // Each yes/no box gets answer, which starts as IDNO, and any other box gets OK.
  SetMessageBoxHookForTest([&](const MessageBoxRequest& r) {
    boxes.push_back(r);
    return r.Buttons() == MB_YESNO ? answer : IDOK;
  });
  bool stayedOpen = false;
  bool ok = Run(
      [&](CSetupSheet& s) {
        ASSERT_TRUE(s.SetActivePage(2));
        CSetupToday& page = s.TodayPage();
        // The first Add takes the active item and CMNET, the second CMNET again, so the Today list
        // holds duplicates where the main show list refuses them.
        page.Add();
        page.Add();
        EXPECT_EQ(Rows(page.List()), (std::vector<std::u16string>{u"活动连接", u"连接：CMNET", u"连接：CMNET"}));
        page.List().SetSel(2, true);
        page.Delete();  // answered no
        EXPECT_EQ(page.List().GetCount(), 3);
        // After a no that kept all three rows, this yes lets Delete remove the selected row 2.
        answer = IDYES;
        page.Delete();
        EXPECT_EQ(page.List().GetCount(), 2);
        // Row 1 is now the remaining CMNET item, which the editor below renames.
        page.List().SetSel(1, true);
        page.EditItem();
        EXPECT_EQ(page.List().GetString(1), u"新名称");
        // Unticking "显示今日" disables the list and its buttons.
        page.GetItem<CheckBox>(8226)->Click();
        EXPECT_FALSE(IsWindowEnabled(page.List().GetHwnd()));
        EXPECT_FALSE(IsWindowEnabled(page.GetDlgItem(8292)));
        Command(page.GetHwnd(), kCmdSetupOk);
      },
      [&](Dialog& d) {
        if (auto* chooser = dynamic_cast<CSelShowDlg*>(&d)) {
          EXPECT_EQ(chooser->List().GetString(0), u"活动连接");
          if (++chooserRuns == 1) chooser->List().Toggle(0);
          chooser->List().Toggle(1);
          Command(d.GetHwnd(), IDOK);
          return;
        }
        auto& editor = dynamic_cast<CTodayConfigDlg&>(d);
        // CMNET's unconnected template is one line, so its field holds no line feed.
        EXPECT_EQ(GetWindowText(editor.GetDlgItem(8473)).find(u'\n'), std::u16string::npos);
        // A blank name is refused with a box and the editor stays open. The second OK passes, with
        // the name trimmed and the connected text's CR LF turned into LF and its trailing spaces
        // trimmed, as checked below.
        editor.GetItem<Edit>(8472)->SetText(u"   ");
        Command(d.GetHwnd(), IDOK);
        stayedOpen = !d.IsEnded();
        editor.GetItem<Edit>(8472)->SetText(u" 新名称 ");
        SetWindowText(editor.GetDlgItem(8480), u"第一行\r\n第二行  ");
        Command(d.GetHwnd(), IDOK);
      });
  EXPECT_TRUE(ok);
  EXPECT_TRUE(stayedOpen);
  // Two delete questions and the one refusal; boxes[1] is the question answered yes.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, u"是否删除选中的今日显示项？");
  EXPECT_EQ(boxes[0].caption, u"Bytrove");
  EXPECT_EQ(boxes[0].Icon(), MB_ICONQUESTION);
  EXPECT_EQ(boxes[2].text, u"请填写名称");
  EXPECT_EQ(boxes[2].Icon(), MB_ICONINFORMATION);
  ASSERT_EQ(copy_->today.size(), 2u);
  EXPECT_EQ(copy_->today[0].name, u"活动连接");
  EXPECT_EQ(copy_->today[1].name, u"新名称");
  EXPECT_EQ(copy_->today[1].connected, u"第一行\n第二行");
  // The unconnected text was not edited, so it keeps the CMNET template.
  EXPECT_EQ(copy_->today[1].disconnect, TodayItemFor({1, u"CMNET", u"CMNET"}).disconnect);
  EXPECT_EQ(Record().todayVisible, 0);
}

TEST_F(SetupSheet, EditorRefusesEachEmptyFieldInTurn) {
  struct Case {
    const char16_t* name;
    const char16_t* connected;
    const char16_t* disconnect;
    const char16_t* message;
  } cases[] = {
      {u"", u"a", u"b", u"请填写名称"},
      {u"n", u"a", u" \r\n ", u"请填写未连接时的标签"},
      {u"n", u"", u"", u"请填写未连接时的标签"},
      {u"n", u"\t", u"b", u"请填写有连接时的标签"},
  };
  // Each field is refused when empty or all white space, one message per OK. The name comes first,
  // then the unconnected text, then the connected text, as the case with both texts empty shows.
  for (const Case& c : cases) {
    std::vector<std::u16string> messages;
    SetMessageBoxHookForTest([&](const MessageBoxRequest& r) {
      messages.push_back(r.text);
      return IDOK;
    });
    SetDialogHookForTest([&](Dialog& d) {
      d.GetItem<Edit>(8472)->SetText(c.name);
      SetWindowText(d.GetDlgItem(8480), c.connected);
      SetWindowText(d.GetDlgItem(8473), c.disconnect);
      Command(d.GetHwnd(), IDOK);
      // A refused OK leaves the dialog running, so it is cancelled here.
      EXPECT_FALSE(d.IsEnded());
      Command(d.GetHwnd(), IDCANCEL);
    });
    CTodayConfigDlg dlg({u"x", u"y", u"z"});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(messages, (std::vector<std::u16string>{c.message}));
    // After a cancel, Item() still holds what the editor was given.
    EXPECT_EQ(dlg.Item(), (TodayItem{u"x", u"y", u"z"}));
  }
}

TEST_F(SetupSheet, SliderMovesTheIconThroughTheOwnerBeforeConfirmation) {
  // A real window that records what the sheet sends its owner.
  Owner owner;
  ASSERT_TRUE(owner.Create(0, {}, u"Bytrove", 0, {0, 0, 10, 10}, 0, 0));
  Record().notificationVisible = 1;
  Record().notificationPosition = 40;
  bool ok = Run(
      [&](CSetupSheet& s) {
        ASSERT_TRUE(s.SetActivePage(3));
        CSetupNotification& page = s.NotificationPage();
        EXPECT_EQ(page.Slider().GetPos(), 40);
        // Each right key moves the slider one place, 40 to 41 to 42, and each move is sent to the
        // owner at once, before OK.
        SendMessage(page.Slider().GetHwnd(), WM_KEYDOWN, VK_RIGHT, 0);
        SendMessage(page.Slider().GetHwnd(), WM_KEYDOWN, VK_RIGHT, 0);
        // Unticking 8326 disables the slider and stores notificationVisible as 0, while the
        // position 42 is still stored.
        page.GetItem<CheckBox>(8326)->Click();
        EXPECT_FALSE(IsWindowEnabled(page.Slider().GetHwnd()));
        Command(page.GetHwnd(), kCmdSetupOk);
      },
      {}, owner.GetHwnd());
  EXPECT_TRUE(ok);
  // Every scroll report of the slider is passed on with its position.
  ASSERT_FALSE(owner.requests.empty());
  for (const auto& r : owner.requests) EXPECT_EQ(r.first, static_cast<WParam>(kRequestPlaceTitleIcon));
  EXPECT_EQ(owner.requests.front().second, 41);
  EXPECT_EQ(owner.requests.back().second, 42);
  EXPECT_EQ(Record().notificationVisible, 0);
  EXPECT_EQ(Record().notificationPosition, 42);
}

// The fifth page: a checked alarm needs a positive number before the user
// may leave; the values stored reach setup.xml and come back at the next start.
TEST_F(SetupSheet, AlarmPageRefusesAnEmptyThresholdAndStoresBoth) {
  std::vector<std::u16string> boxes;
  SetMessageBoxHookForTest([&](const MessageBoxRequest& r) {
    boxes.push_back(r.text);
    return IDOK;
  });
  std::unique_ptr<Image> shot;
  bool ok = Run([&](CSetupSheet& s) {
    ASSERT_TRUE(s.SetActivePage(4));
    CSetupAlarm& page = s.AlarmPage();
    auto* dayOn = page.GetItem<CheckBox>(8330);
    auto* day = page.GetItem<Edit>(8332);
    // The threshold edit is enabled only while its box is ticked.
    EXPECT_FALSE(IsWindowEnabled(day->GetHwnd()));
    dayOn->Click();
    EXPECT_TRUE(IsWindowEnabled(day->GetHwnd()));
    Command(page.GetHwnd(), kCmdSetupOk);  // refused: no number
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], u"每日流量提醒必须为正整数");
    day->SetText(u"200");
    page.GetItem<CheckBox>(8334)->Click();
    page.GetItem<Edit>(8336)->SetText(u"090");
    Command(page.GetHwnd(), kCmdSetupOk);  // refused: does not read back
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], u"在线时长提醒必须为正整数");
    page.GetItem<Edit>(8336)->SetText(u"90");
    // Messages, a forced paint and more messages before capturing, so the picture shows the page
    // with its last texts.
    Pump(200);
    UpdateWindow(s.GetHwnd());
    Pump(100);
    shot = CaptureScreen(0);
    Command(page.GetHwnd(), kCmdSetupOk);
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(Record().flowAlerm, 1);
  EXPECT_EQ(Record().flowAlermValve, 200);
  EXPECT_EQ(Record().onlineAlerm, 1);
  EXPECT_EQ(Record().onlineAlermValve, 90);
  // SetSettings writes the record, and a new CSettings over the same folder reads the four values
  // back.
  model_->SetSettings(Record());
  CSettings again(u"\\Program Files\\Bytrove\\");
  EXPECT_EQ(again.FlowAlerm(), 1);
  EXPECT_EQ(again.FlowAlermValve(), 200);
  EXPECT_EQ(again.OnlineAlerm(), 1);
  EXPECT_EQ(again.OnlineAlermValve(), 90);
  ASSERT_TRUE(shot);
  // The picture is written only when BYTROVE_DOCS_DIR is set.
  if (const char* dir = std::getenv("BYTROVE_DOCS_DIR")) SavePng(*shot, std::string(dir) + "/settings-alarms.png");
}

TEST_F(SetupSheet, ScreenPicture) {
  std::unique_ptr<Image> shot;
  std::u16string workDir = u"\\My Documents\\Bytrove\\";
  // Copied into the record's fixed buffer, then null-terminated by hand since std::copy writes
  // none.
  std::copy(workDir.begin(), workDir.end(), Record().workDir);
  Record().workDir[workDir.size()] = 0;
  // Drawn: the work folder's label on white, the first check box ticked.
  auto drawn = [](Image& s) {
    return ImagePixel(s, 220, 12) == Rgb(255, 255, 255) && wintest::InkPixels(s, {4, 4, 130, 24}) > 50 &&
           wintest::InkPixels(s, {4, 60, 22, 78}) > 20;
  };
  Run([&](CSetupSheet& s) {
    // Captures again and again for up to 5 s until the picture is drawn. shot keeps the last
    // capture even when time runs out, so the checks below still report.
    wintest::PumpUntil([&] { return (shot = CaptureScreen(0)) && drawn(*shot); }, 5000);
    Command(s.GetHwnd(), IDCANCEL);
  });
  ASSERT_TRUE(shot);
  // The capture covers the whole 240 by 320 screen.
  EXPECT_EQ(shot->Width(), 240);
  EXPECT_EQ(shot->Height(), 320);
  EXPECT_TRUE(drawn(*shot)) << "the general page's label and its first check box";
  if (const char* dir = std::getenv("BYTROVE_DOCS_DIR")) SavePng(*shot, std::string(dir) + "/settings.png");
}

}  // namespace
