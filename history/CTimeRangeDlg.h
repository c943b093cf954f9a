// "选择时间范围": the start and the end of a report's custom range, each as
// a date picker and a time picker ("HH:mm:ss"). The pickers are read and
// written as variant times. No order between start and end is enforced.
#pragma once

#include <cstdint>

#include "platform/controls/Dialog.h"
#include "ui/controls/CVelCETitleBar.h"
#include "ui/controls/CVelSplitBar.h"

class CTimeRangeDlg : public plat::Dialog {
 public:
  // Control ids.
  static constexpr int kTitle = 8212;
  static constexpr int kSplit = 8213;
  static constexpr int kStartLabel = 8276;
  static constexpr int kEndLabel = 8277;
  static constexpr int kStartDate = 8483;
  static constexpr int kStartTime = 8484;
  static constexpr int kEndDate = 8485;
  static constexpr int kEndTime = 8486;

  // Start and end are now until the caller presets them.
  CTimeRangeDlg();

  void SetRange(std::int64_t start, std::int64_t end);
  std::int64_t Start() const { return start_; }
  std::int64_t End() const { return end_; }

  // The moment of a date picker's day at a time picker's time of day, in
  // local time, from their variant times; -1 when either is not a valid
  // variant time.
  static std::int64_t CombineDateAndTime(double dateVariant, double timeVariant);
  // A moment as a variant time in local time; false when it cannot be one.
  static bool ToVariantTime(std::int64_t t, double& out);

  plat::LResult HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnSize(int cx, int cy) override;

 private:
  void Preset(int dateId, int timeId, std::int64_t t);
  std::int64_t ReadPickers(int dateId, int timeId, std::int64_t fallback) const;

  std::int64_t start_;
  std::int64_t end_;
  CVelCETitleBar title_;
  CVelSplitBar split_;
};
