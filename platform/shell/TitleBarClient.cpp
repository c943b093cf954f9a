#include "platform/shell/TitleBarClient.h"

#include "platform/win/Window.h"
#include "platform/win/X11Display.h"

namespace plat::shell {

int TitleBarFreeWidth(Hwnd bar) {
  Rect r;
  if (!bar || !GetWindowRect(bar, r)) return 0;
  long right = 0;
  // Kept until the bar changes it: the title-bar icon asks at every paint.
  if (x11::Dpy() && x11::GetKeptCardinalProperty(bar, kTitleFreeProperty, &right, 1) && right >= 0 &&
      right <= r.Width())
    return static_cast<int>(right);
  return r.Width();
}

}  // namespace plat::shell
