// The frame's side of the alarms: each new warning becomes a bubble of the
// device shell, and a tap on it opens the page of the plan or connection it
// is about (the main sheet for the daily alarm).
#include <algorithm>

#include "app/CBytrove.h"
#include "app/FrameIds.h"
#include "monitor/CDataCenter.h"
#include "platform/shell/Notification.h"
#include "platform/win/Message.h"
#include "tariff/CAlarmWatch.h"
#include "tariff/PlanStore.h"

namespace {

// The monitor reports a change every second while the sheet shows its
// figures; the alarms need no such haste.
constexpr std::int64_t kAlarmCheckSeconds = 5;
// A look may wait this long for a wake of the program's own (the Today
// exchange comes every two seconds) rather than waking it for itself.
constexpr std::uint32_t kAlarmLookTolerance = 2000;  // ms
constexpr std::uint32_t kBubbleSeconds = 15;
constexpr std::size_t kBubblesKept = 32;

}  // namespace

void CBytrove::StartAlarmTimer() {
  if (GetHwnd())
    plat::SetCoalescableTimer(GetHwnd(), kAlarmTimer, static_cast<std::uint32_t>(kAlarmCheckSeconds) * 1000,
                              kAlarmLookTolerance);
}

void CBytrove::CheckAlarms(std::int64_t now, bool paced) {
  if (!alarms_ || (!paced && now >= lastAlarmCheck_ && now - lastAlarmCheck_ < kAlarmCheckSeconds)) return;
  // A warning taken is a warning remembered: while no shell shows bubbles
  // (not started yet, restarting) none is taken.
  if (!plat::SHNotificationAvailable()) return;
  lastAlarmCheck_ = now;
  for (AlarmWarning& w : alarms_->Check(now)) {
    plat::ShNotificationData data;
    data.sink = GetHwnd();
    data.id = nextBubbleId_++ & 0xFFFFFF;
    data.callbackMessage = frame::kMsgAlarmTapped;
    data.seconds = kBubbleSeconds;
    data.title = u"Bytrove 提醒";
    data.text = w.text;
    if (!plat::SHNotificationAdd(data)) continue;  // the shell went in between: this one is lost
    bubbles_.emplace_back(data.id, std::move(w));
    if (bubbles_.size() > kBubblesKept) bubbles_.erase(bubbles_.begin());
  }
}

void CBytrove::OnAlarmTapped(std::uint32_t id) {
  auto it = std::find_if(bubbles_.begin(), bubbles_.end(), [&](const auto& b) { return b.first == id; });
  if (it == bubbles_.end() || !model_) return;
  const AlarmWarning w = it->second;
  bubbles_.erase(it);
  switch (w.kind) {
    case AlarmKind::SessionTime:
      ShowConnectionPage(w.subject.c_str());
      return;
    case AlarmKind::DayFlow:
      ShowMainSheet();
      return;
    default: {
      model_->Lock();
      const int index = model_->Plans() ? model_->Plans()->FindLastNoCase(w.subject) : -1;
      model_->Unlock();
      if (index >= 0) ShowPlanPage(index);
      return;
    }
  }
}
