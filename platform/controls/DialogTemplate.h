// A dialog's controls as a table, so a screen declares them the way a
// resource template would: kind, id, text, rectangle (96-dpi pixels, scaled
// for the screen) and style. The dialog creates and owns them before
// OnInitDialog.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/win/Types.h"

namespace plat {

class Control;

enum class ControlKind {
  Static,
  Button,
  CheckBox,
  RadioButton,
  Edit,
  ListBox,
  ComboBox,
  ListView,
  TreeView,
  DateTimePicker,
  TrackBar,
  TabControl,
};

struct DialogItem {
  ControlKind kind;
  int id;
  std::u16string_view text;
  Rect rect;
  std::uint32_t style;  // WS_VISIBLE and WS_TABSTOP are up to the table
};

// A new control object of the kind (not yet created as a window).
std::unique_ptr<Control> MakeControl(ControlKind kind);

}  // namespace plat
