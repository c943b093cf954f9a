// The base of every common control: a child window object that creates
// itself in a parent with an id, paints through the Painter, and reports to
// its parent as Notifications.h describes. Keys a control does not use
// (Tab, Up/Down at its ends, the soft keys, Return, Escape) go on to the
// parent as WM_KEYDOWN, where a dialog moves the focus or presses a soft key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/controls/Notifications.h"
#include "platform/win/Types.h"
#include "platform/win/WindowObject.h"

namespace plat {

class Control : public WindowObject {
 public:
  // Creates the control as a child of parent. Styles are WS_ | the
  // control's own; WS_CHILD is added. rect is in the parent's client
  // coordinates. False on failure (no display, no parent).
  bool CreateControl(Hwnd parent, int id, const Rect& rect, std::uint32_t style, std::u16string_view text = {});

  int GetId() const;
  Hwnd GetParentWindow() const;
  std::uint32_t GetStyle() const;
  std::u16string GetText() const;
  bool SetText(std::u16string_view text);
  bool IsEnabled() const;
  bool HasFocus() const;
  // Whether Tab and the arrow keys of a dialog stop here (enabled, visible,
  // WS_TABSTOP or a control that takes keys).
  virtual bool WantsFocus() const;

  LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override;

 protected:
  // The window class the control is created with ("BUTTON", "EDIT", ...).
  virtual std::u16string_view ClassName() const = 0;
  // Whether the control takes the focus from a tap.
  virtual bool FocusOnTap() const { return true; }

  // To the parent: WM_COMMAND with this id and the code.
  void NotifyCommand(int code);
  // To the parent: WM_NOTIFY; fills the header. Returns the parent's answer.
  LResult NotifyParent(NmHdr& hdr, std::uint32_t code);
  // Hands a key on to the parent (see above). Returns true when it went.
  bool ForwardKey(std::uint32_t vk);

  // Enabled and visible: the condition of every WantsFocus.
  bool CanFocus() const;
  void Redraw();
  // Common drawing: the sunken frame of edits and lists, the focus mark.
  void DrawFrame(Painter& p, const Rect& r, bool focused);
  Rect ClientRect() const;

  bool OnKeyDown(std::uint32_t vk) override;  // forwards navigation keys
  void OnSetFocus(Hwnd) override { Redraw(); }
  void OnKillFocus(Hwnd) override { Redraw(); }
};

// Colours and sizes shared by the controls, at 96 dpi (ScaleForDpi them).
namespace theme {
constexpr Color kWindow = 0x00FFFFFF;
constexpr Color kFace = 0x00F0F0F0;
constexpr Color kText = 0x00000000;
constexpr Color kGrayText = 0x00A0A0A0;
constexpr Color kFrame = 0x00808080;
constexpr Color kHighlight = 0x00C56A31;  // selection background (blue)
constexpr Color kHighlightText = 0x00FFFFFF;
constexpr Color kGrid = 0x00D8D8D8;
constexpr int kRowHeight = 18;
constexpr int kCheckSize = 13;
}  // namespace theme

}  // namespace plat
