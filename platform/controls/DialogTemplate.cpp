/*
 * Turns a template's ControlKind into a new, not yet created control object, which
 * CreateDialogWindow then creates and keeps.
 */
#include "platform/controls/DialogTemplate.h"

#include "platform/controls/Button.h"
#include "platform/controls/CheckBox.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/DateTimePicker.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/ListView.h"
#include "platform/controls/RadioButton.h"
#include "platform/controls/StaticText.h"
#include "platform/controls/TabControl.h"
#include "platform/controls/TrackBar.h"
#include "platform/controls/TreeView.h"

namespace plat {

std::unique_ptr<Control> MakeControl(ControlKind kind) {
  switch (kind) {
    case ControlKind::Static: return std::make_unique<StaticText>();
    case ControlKind::Button: return std::make_unique<Button>();
    case ControlKind::CheckBox: return std::make_unique<CheckBox>();
    case ControlKind::RadioButton: return std::make_unique<RadioButton>();
    case ControlKind::Edit: return std::make_unique<Edit>();
    case ControlKind::ListBox: return std::make_unique<ListBox>();
    case ControlKind::ComboBox: return std::make_unique<ComboBox>();
    case ControlKind::ListView: return std::make_unique<ListView>();
    case ControlKind::TreeView: return std::make_unique<TreeView>();
    case ControlKind::DateTimePicker: return std::make_unique<DateTimePicker>();
    case ControlKind::TrackBar: return std::make_unique<TrackBar>();
    case ControlKind::TabControl: return std::make_unique<TabControl>();
  }
  // A kind outside the enum yields null, and CreateDialogWindow skips null.
  return nullptr;
}

}  // namespace plat
