// Edit keys on text and selection, and the date-time picker's field
// arithmetic, without a display.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/base/Time.h"
#include "platform/controls/DateTimePicker.h"
#include "platform/controls/EditState.h"

using namespace plat;

namespace {

// One key script: the starting text, the keys applied, and the text and selection expected
// afterwards. selStart and selEnd are the low and high ends even for a backward selection, as
// shift-left from "abcd" expects 2 and 4.
struct EditCase {
  const char* name;
  std::u16string start;
  std::function<void(EditState&)> keys;
  std::u16string text;
  std::size_t selStart, selEnd;
};

TEST(EditState, KeysChangeTextAndSelection) {
  // With limit 4, "ab" has room for two more, so only "cd" of "cdef" goes in; a selection of two
  // frees two places, so "xyz" is cut to "xy".
  const EditCase cases[] = {
      {"typing goes at the caret", u"ab", [](EditState& s) { s.MoveLeft(false); s.Insert(u"X"); }, u"aXb", 2, 2},
      {"shift-left selects backwards", u"abcd",
       [](EditState& s) { s.MoveLeft(true); s.MoveLeft(true); }, u"abcd", 2, 4},
      {"typing replaces the selection", u"abcd",
       [](EditState& s) { s.MoveLeft(true); s.MoveLeft(true); s.Insert(u"Z"); }, u"abZ", 3, 3},
      {"left without shift collapses to the start", u"abcd",
       [](EditState& s) { s.SetSel(1, 3); s.MoveLeft(false); }, u"abcd", 1, 1},
      {"backspace erases the selection only", u"abcd", [](EditState& s) { s.SetSel(1, 3); s.Backspace(); }, u"ad", 1, 1},
      {"backspace at the start does nothing", u"ab", [](EditState& s) { s.MoveHome(false); s.Backspace(); }, u"ab", 0, 0},
      {"delete at the end does nothing", u"ab", [](EditState& s) { s.Delete(); }, u"ab", 2, 2},
      {"the limit cuts what is typed", u"ab", [](EditState& s) { s.SetLimit(4); s.Insert(u"cdef"); }, u"abcd", 4, 4},
      {"a full text still takes a replacement", u"abcd",
       [](EditState& s) { s.SetLimit(4); s.SetSel(0, 2); s.Insert(u"xyz"); }, u"xycd", 2, 2},
      {"SetSel is clamped, end -1 is the end", u"abc", [](EditState& s) { s.SetSel(9, -1); }, u"abc", 3, 3},
      {"home with shift selects to the start", u"abc", [](EditState& s) { s.MoveHome(true); }, u"abc", 0, 3},
  };
  for (const EditCase& c : cases) {
    EditState s;
    // SetText leaves the caret at the end, which is why Delete on "ab" finds nothing to delete and
    // shift-left ends the selection at 4.
    s.SetText(c.start);
    c.keys(s);
    EXPECT_EQ(s.Text(), c.text) << c.name;
    EXPECT_EQ(s.SelStart(), c.selStart) << c.name;
    EXPECT_EQ(s.SelEnd(), c.selEnd) << c.name;
  }
}

SystemTime Date(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
  SystemTime st;
  st.year = y, st.month = m, st.day = d, st.hour = h, st.minute = mi, st.second = s;
  return st;
}

// Fields count from the left of the format, so field 1 of yyyy-MM-dd is the month. A step wraps
// within its field without carrying (December + 1 is January of the same year), and the day is
// clamped to the new month's length: 2024-01-31 plus a month shows 2024-02-29.
TEST(DateTimePicker, FieldsStepWithinTheCalendar) {
  struct Case {
    SystemTime from;
    const char16_t* format;
    int field, delta;
    const char16_t* shown;
  } cases[] = {
      {Date(2024, 1, 31), u"yyyy-MM-dd", 1, 1, u"2024-02-29"},  // the day follows the shorter month
      {Date(2023, 1, 31), u"yyyy-MM-dd", 1, 1, u"2023-02-28"},
      {Date(2024, 12, 5), u"yyyy-MM-dd", 1, 1, u"2024-01-05"},  // months wrap without carrying
      {Date(2024, 3, 1), u"yyyy-MM-dd", 2, -1, u"2024-03-31"},
      {Date(2024, 2, 29), u"yyyy-MM-dd", 0, 1, u"2025-02-28"},
      {Date(2024, 1, 1, 23, 59, 0), u"HH:mm:ss", 0, 1, u"00:59:00"},
      {Date(2024, 1, 1, 0, 0, 0), u"HH:mm:ss", 2, -1, u"00:00:59"},
      {Date(2024, 7, 4), u"M/d/yyyy", 0, 1, u"8/4/2024"},
  };
  for (const Case& c : cases) {
    DateTimePicker p;
    ASSERT_TRUE(p.SetFormat(c.format));
    ASSERT_TRUE(p.SetSystemTime(c.from));
    // The picker starts on field 0, as the year case with no presses shows, so this many Right
    // presses reach the field under test.
    for (int i = 0; i < c.field; ++i) p.HandleMessage(0x0100 /*WM_KEYDOWN*/, 0x27 /*VK_RIGHT*/, 0);
    p.StepField(c.delta);
    EXPECT_EQ(p.FormattedText(), c.shown) << static_cast<int>(c.format[0]) << " field " << c.field;
  }
}

TEST(DateTimePicker, VariantTimeRoundTrip) {
  DateTimePicker p;
  ASSERT_TRUE(p.SetVariantTime(45306.5));  // 2024-01-15 12:00
  SystemTime st;
  EXPECT_EQ(p.GetSystemTime(st), GDT_VALID);
  EXPECT_EQ(st.year, 2024);
  EXPECT_EQ(st.month, 1);
  EXPECT_EQ(st.day, 15);
  EXPECT_EQ(st.hour, 12);
  EXPECT_EQ(st.dayOfWeek, 1);  // a Monday
  double vt = 0;
  ASSERT_TRUE(p.GetVariantTime(vt));
  EXPECT_DOUBLE_EQ(vt, 45306.5);
  // A date that does not exist is refused rather than normalised.
  EXPECT_FALSE(p.SetSystemTime(Date(2023, 2, 29)));
}

}  // namespace
