// What a key of the X keyboard is to the program: its virtual key and the
// character it types. A printable key gives the virtual key of the key cap
// it sits on (as the phone's keyboard driver does: "%" is Shift+5, "." the
// period key), never one of the navigation keys whose codes share its value.
#pragma once

#include <cstdint>

namespace plat {

// The virtual key of an X keysym; 0 for keys the program does not know.
std::uint32_t VirtualKeyOfSym(unsigned long sym);
// The character an X keysym types; 0 for keys that type none.
char16_t CharOfSym(unsigned long sym);

}  // namespace plat
