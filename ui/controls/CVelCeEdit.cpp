#include "ui/controls/CVelCeEdit.h"

#include <string>

#include "platform/win/Clipboard.h"
#include "platform/win/Input.h"
#include "platform/win/Menu.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"

bool CVelCeEdit::CreateControl(plat::Hwnd parent, int id, const plat::Rect& rect, std::uint32_t style,
                               std::u16string_view text) {
  return Create(0, {}, text, style | plat::WS_CHILD | plat::WS_TABSTOP, rect, parent,
                static_cast<std::uint32_t>(id));
}

bool CVelCeEdit::OnCreate(const plat::CreateStruct& cs) {
  // The text given at creation does not come through WM_SETTEXT.
  buffer_.SetText(std::u16string(cs.name));
  return true;
}

plat::LResult CVelCeEdit::HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) {
  switch (message) {
    case plat::WM_SETTEXT: {
      plat::LResult r = plat::WindowObject::HandleMessage(message, wParam, lParam);
      if (!syncing_) {
        buffer_.SetText(plat::GetWindowText(GetHwnd()));
        plat::InvalidateRect(GetHwnd(), nullptr, true);
      }
      return r;
    }
    case kEmGetSel:
      return plat::MakeLParam(buffer_.SelStart(), buffer_.SelEnd());
    case kEmSetSel:
      buffer_.SetSel(static_cast<int>(static_cast<std::intptr_t>(wParam)), static_cast<int>(lParam));
      plat::InvalidateRect(GetHwnd(), nullptr, true);
      return 0;
    case kEmReplaceSel: {
      const auto* text = reinterpret_cast<const char16_t*>(lParam);
      buffer_.ReplaceSel(text ? std::u16string(text) : std::u16string());
      Changed();
      return 0;
    }
    case kEmScrollCaret:
      return 1;
    default:
      return plat::WindowObject::HandleMessage(message, wParam, lParam);
  }
}

void CVelCeEdit::Changed() {
  syncing_ = true;
  plat::SetWindowText(GetHwnd(), buffer_.Text());
  syncing_ = false;
  plat::InvalidateRect(GetHwnd(), nullptr, true);
}

void CVelCeEdit::OnLButtonDown(plat::Point pt, plat::WParam) {
  if (plat::GetFocus() != GetHwnd()) {
    plat::SetFocus(GetHwnd());
    return;
  }
  plat::ShrgInfo info;
  info.hwnd = GetHwnd();
  info.ptDown = pt;
  if (plat::SHRecognizeGesture(info) == plat::GN_CONTEXTMENU) ShowEditMenu(pt);
}

int CVelCeEdit::ShowEditMenu(plat::Point client) {
  buffer_.SaveSelection();
  std::u16string probe;
  bool clip = plat::GetClipboardText(probe);
  struct Item {
    int id;
    const char16_t* text;
  } const items[] = {{kEditUndo, u"撤销(&U)"}, {0, nullptr},          {kEditCut, u"剪切(&T)"},
                     {kEditCopy, u"复制(&C)"}, {kEditPaste, u"粘贴(&P)"}, {kEditDelete, u"删除(&D)"},
                     {0, nullptr},            {kEditSelectAll, u"全选(&A)"}};
  plat::HMenu menu = plat::CreatePopupMenu();
  if (!menu) return 0;
  for (const Item& it : items) {
    if (!it.text) {
      plat::AppendMenu(menu, plat::MF_SEPARATOR, 0, {});
      continue;
    }
    std::uint32_t flags = plat::MF_STRING | (buffer_.IsGreyed(it.id, clip) ? plat::MF_GRAYED : 0);
    plat::AppendMenu(menu, flags, static_cast<std::uintptr_t>(it.id), it.text);
  }
  plat::Point screen = client;
  plat::ClientToScreen(GetHwnd(), screen);
  int command = static_cast<int>(plat::TrackPopupMenu(
      menu, plat::TPM_LEFTALIGN | plat::TPM_TOPALIGN | plat::TPM_RETURNCMD | plat::TPM_NONOTIFY, screen.x,
      screen.y, GetHwnd()));
  plat::DestroyMenu(menu);
  if (command > 0) RunCommand(command);
  return command;
}

void CVelCeEdit::RunCommand(int command) {
  std::u16string clip;
  if (command == kEditPaste && !plat::GetClipboardText(clip)) clip.clear();
  if (buffer_.Run(command, clip)) plat::SetClipboardText(clip);
  if (command != kEditCopy && command != kEditSelectAll) Changed();
  plat::InvalidateRect(GetHwnd(), nullptr, true);
}

bool CVelCeEdit::OnChar(char16_t c) {
  if (c == u'\b') {
    if (buffer_.SelStart() == buffer_.SelEnd() && buffer_.SelStart() > 0)
      buffer_.SetSel(buffer_.SelStart() - 1, buffer_.SelEnd());
    buffer_.ReplaceSel({});
  } else if (c >= 0x20 || c == u'\r') {
    buffer_.ReplaceSel(std::u16string(1, c == u'\r' ? u'\n' : c));
  } else {
    return false;
  }
  Changed();
  return true;
}

bool CVelCeEdit::OnKeyDown(std::uint32_t vk) {
  int s = buffer_.SelStart(), e = buffer_.SelEnd();
  if (vk == plat::VK_LEFT) {
    int at = s == e ? s - 1 : s;
    buffer_.SetSel(at, at);
  } else if (vk == plat::VK_RIGHT) {
    int at = s == e ? e + 1 : e;
    buffer_.SetSel(at, at);
  } else if (vk == plat::VK_DELETE) {
    if (s == e) buffer_.SetSel(s, s + 1);
    buffer_.ReplaceSel({});
    Changed();
    return true;
  } else {
    return false;
  }
  plat::InvalidateRect(GetHwnd(), nullptr, true);
  return true;
}

void CVelCeEdit::OnSetFocus(plat::Hwnd) { plat::InvalidateRect(GetHwnd(), nullptr, true); }
void CVelCeEdit::OnKillFocus(plat::Hwnd) { plat::InvalidateRect(GetHwnd(), nullptr, true); }

void CVelCeEdit::OnPaint(plat::Painter& p, const plat::Rect&) {
  plat::Rect client;
  if (!plat::GetClientRect(GetHwnd(), client) || client.IsEmpty()) return;
  bool focused = plat::GetFocus() == GetHwnd();
  p.FillRect(client, plat::Rgb(255, 255, 255));
  p.FrameRect(client, focused ? plat::Rgb(0, 0, 255) : plat::Rgb(0x80, 0x80, 0x80));
  p.SelectFont(plat::GetSystemFont());
  p.SetBkMode(plat::TRANSPARENT);
  plat::Rect inner{client.left + 3, client.top + 2, client.right - 3, client.bottom - 2};
  const std::u16string& t = buffer_.Text();
  int s = buffer_.SelStart(), e = buffer_.SelEnd();
  std::uint32_t format = plat::DT_WORDBREAK | plat::DT_NOPREFIX;
  // The selection is shown on one-line text, where it can be measured.
  if (focused && s != e && t.find(u'\n') == std::u16string::npos &&
      p.GetTextExtent(t).cx <= inner.Width()) {
    int x0 = inner.left + p.GetTextExtent(std::u16string_view(t).substr(0, s)).cx;
    int x1 = inner.left + p.GetTextExtent(std::u16string_view(t).substr(0, e)).cx;
    p.FillRect({x0, inner.top, x1, inner.top + p.GetTextExtent(u"Ag").cy}, plat::Rgb(0x33, 0x66, 0xCC));
  }
  p.SetTextColor(0);
  p.DrawText(t, inner, format);
}
