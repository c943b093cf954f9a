/*
 * OnChar answers true to every character and OnKeyDown to Delete, passing other keys to
 * CVelCeEdit; ShowText sets the text, then selects at the start.
 */
#include "online/CNotesBox.h"

#include "platform/win/Messages.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

void CNotesBox::ShowText(std::u16string_view text) {
  plat::SetWindowText(GetHwnd(), text);
  plat::SendMessage(GetHwnd(), kEmSetSel, 0, 0);
}

bool CNotesBox::OnChar(char16_t) { return true; }

bool CNotesBox::OnKeyDown(std::uint32_t vk) {
  if (vk == plat::VK_DELETE) return true;
  return CVelCeEdit::OnKeyDown(vk);
}
