/*
 * Maps X keysyms to virtual keys and typed characters. VirtualKeyOfSym first tries named keys,
 * then ranges (function keys, letters, digits, keypad digits), then punctuation by its key cap. It
 * finally falls back to VK_PACKET for anything CharOfSym can type. CharOfSym covers Latin-1,
 * keypad digits, Unicode keysyms in the Basic Multilingual Plane, Return and BackSpace.
 */
#include "platform/win/KeyMap.h"

#include <X11/keysym.h>

#include "platform/win/Messages.h"

namespace plat {

namespace {

// The key cap of an ASCII punctuation character on the usual keyboard.
std::uint32_t PunctuationKey(unsigned long c) {
  // Both characters on one cap give the same key: '%' and '5' give '5', ';' and ':' give VK_OEM_1.
  switch (c) {
    case ')': return '0';
    case '!': return '1';
    case '@': return '2';
    case '#': return '3';
    case '$': return '4';
    case '%': return '5';
    case '^': return '6';
    case '&': return '7';
    case '*': return '8';
    case '(': return '9';
    case ';': case ':': return VK_OEM_1;
    case '=': case '+': return VK_OEM_PLUS;
    case ',': case '<': return VK_OEM_COMMA;
    case '-': case '_': return VK_OEM_MINUS;
    case '.': case '>': return VK_OEM_PERIOD;
    case '/': case '?': return VK_OEM_2;
    case '`': case '~': return VK_OEM_3;
    case '[': case '{': return VK_OEM_4;
    case '\\': case '|': return VK_OEM_5;
    case ']': case '}': return VK_OEM_6;
    case '\'': case '"': return VK_OEM_7;
    default: return 0;
  }
}

}  // namespace

std::uint32_t VirtualKeyOfSym(unsigned long sym) {
  switch (sym) {
    case XK_Tab:
    case XK_ISO_Left_Tab:
      return VK_TAB;
    case XK_Return:
    case XK_KP_Enter:
      return VK_RETURN;
    case XK_Escape:
      return VK_ESCAPE;
    case XK_BackSpace:
      return VK_BACK;
    case XK_Delete:
    case XK_KP_Delete:
      return VK_DELETE;
    case XK_Insert:
    case XK_KP_Insert:
      return VK_INSERT;
    case XK_Up:
    case XK_KP_Up:
      return VK_UP;
    case XK_Down:
    case XK_KP_Down:
      return VK_DOWN;
    case XK_Left:
    case XK_KP_Left:
      return VK_LEFT;
    case XK_Right:
    case XK_KP_Right:
      return VK_RIGHT;
    case XK_Home:
    case XK_KP_Home:
      return VK_HOME;
    case XK_End:
    case XK_KP_End:
      return VK_END;
    case XK_Prior:
    case XK_KP_Prior:
      return VK_PRIOR;
    case XK_Next:
    case XK_KP_Next:
      return VK_NEXT;
    case XK_space:
      return VK_SPACE;
    case XK_Shift_L:
    case XK_Shift_R:
      return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R:
      return VK_CONTROL;
    default:
      break;
  }
  // Function keysyms are consecutive, so XK_F3 gives VK_F1 + 2.
  if (sym >= XK_F1 && sym <= XK_F24) return VK_F1 + static_cast<std::uint32_t>(sym - XK_F1);
  // Lower and upper case both give the upper-case letter, e.g. XK_b gives 'B'.
  if (sym >= XK_a && sym <= XK_z) return static_cast<std::uint32_t>('A' + (sym - XK_a));
  if (sym >= XK_A && sym <= XK_Z) return static_cast<std::uint32_t>('A' + (sym - XK_A));
  if (sym >= XK_0 && sym <= XK_9) return static_cast<std::uint32_t>('0' + (sym - XK_0));
  // Keypad digits give the same key as the top-row digits.
  if (sym >= XK_KP_0 && sym <= XK_KP_9) return static_cast<std::uint32_t>('0' + (sym - XK_KP_0));
  if (std::uint32_t k = PunctuationKey(sym)) return k;
  // Any other character (accented letters, Chinese from an input method)
  // comes as the character alone.
  if (CharOfSym(sym)) return VK_PACKET;
  // Keys with neither a mapping nor a character, such as Alt, give 0.
  return 0;
}

char16_t CharOfSym(unsigned long sym) {
  // Keysyms 0x20 to 0x7E and 0xA0 to 0xFF equal their Latin-1 code points.
  if (sym >= 0x20 && sym <= 0x7E) return static_cast<char16_t>(sym);
  if (sym >= 0xA0 && sym <= 0xFF) return static_cast<char16_t>(sym);
  if (sym >= XK_KP_0 && sym <= XK_KP_9) return static_cast<char16_t>(u'0' + (sym - XK_KP_0));
  // Unicode keysyms are 0x01000000 plus the code point; only code points up to 0xFFFF fit one
  // char16_t, e.g. 0x010020AC gives U+20AC.
  if ((sym & 0xFF000000) == 0x01000000 && (sym & 0xFFFFFF) <= 0xFFFF) return static_cast<char16_t>(sym & 0xFFFF);
  // Return and BackSpace also type control characters, '\r' and '\b'.
  if (sym == XK_Return || sym == XK_KP_Enter) return u'\r';
  if (sym == XK_BackSpace) return u'\b';
  return 0;
}

}  // namespace plat
