// Date-time picker: a date (DTS_SHORTDATEFORMAT, "yyyy-MM-dd") or a time
// (DTS_TIMEFORMAT, "HH:mm:ss"), or any format of the tokens yyyy, MM, M,
// dd, d, HH, H, mm, ss and literal text. One field at a time is current:
// a tap or Left/Right chooses it, Up/Down change it (with the calendar's
// limits; days follow the month). Every user change sends
// DTN_DATETIMECHANGE. The value also reads and writes as the phone's
// variant time (days since 1899-12-30, the fraction the time of day).
#pragma once

#include <string>
#include <vector>

#include "platform/base/Time.h"
#include "platform/controls/Control.h"

namespace plat {

class DateTimePicker : public Control {
 public:
  DateTimePicker();
  // GDT_VALID with the value.
  int GetSystemTime(SystemTime& out) const;
  bool SetSystemTime(const SystemTime& st);  // false for an invalid date
  bool GetVariantTime(double& out) const;
  bool SetVariantTime(double vt);
  bool SetFormat(std::u16string_view format);  // empty: the style's default
  std::u16string FormattedText() const;
  int GetCurrentField() const { return field_; }
  // Steps the current field as Up (+1) or Down (-1) would; notifies.
  void StepField(int delta);

 protected:
  std::u16string_view ClassName() const override { return u"SysDateTimePick32"; }
  bool WantsFocus() const override;
  bool OnCreate(const CreateStruct& cs) override;
  void OnPaint(Painter& p, const Rect& invalid) override;
  void OnLButtonDown(Point pt, WParam keys) override;
  bool OnKeyDown(std::uint32_t vk) override;

 private:
  struct Part {
    std::u16string literal;  // text when not a field
    char16_t field = 0;      // 'y', 'M', 'd', 'H', 'm', 's'
    int width = 0;           // digits
  };
  int FieldCount() const;
  std::vector<Part> parts_;
  SystemTime value_;
  int field_ = 0;
};

}  // namespace plat
