// A text box with a tap-and-hold edit menu (undo, cut, copy, paste,
// delete, select all). It keeps its text and selection itself and answers
// the edit box's text and selection messages.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/win/WindowObject.h"
#include "ui/controls/EditBuffer.h"

// Edit box messages (the phone's values).
constexpr std::uint32_t kEmGetSel = 0x00B0;
constexpr std::uint32_t kEmSetSel = 0x00B1;
constexpr std::uint32_t kEmScrollCaret = 0x00B7;
constexpr std::uint32_t kEmReplaceSel = 0x00C2;

class CVelCeEdit : public plat::WindowObject {
 public:
  bool CreateControl(plat::Hwnd parent, int id, const plat::Rect& rect, std::uint32_t style,
                     std::u16string_view text = {});
  const CEditBuffer& Buffer() const { return buffer_; }
  // Opens the edit menu as a tap-and-hold at a client point would; returns
  // the command chosen (0 when dismissed). Tests drive it too.
  int ShowEditMenu(plat::Point client);
  // Runs one menu command, clipboard included.
  void RunCommand(int command);

  plat::LResult HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) override;

 protected:
  bool OnCreate(const plat::CreateStruct& cs) override;
  void OnPaint(plat::Painter& p, const plat::Rect& invalid) override;
  void OnLButtonDown(plat::Point pt, plat::WParam keys) override;
  bool OnChar(char16_t c) override;
  bool OnKeyDown(std::uint32_t vk) override;
  void OnSetFocus(plat::Hwnd) override;
  void OnKillFocus(plat::Hwnd) override;

 private:
  void Changed();
  CEditBuffer buffer_;
  bool syncing_ = false;
};
