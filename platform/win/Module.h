// Modules: the program and the libraries it loads. A library exports its
// entries by ordinal only: ordinal N is the exported symbol named "N", and
// the library's linker version script exports nothing else.
//
//   extern "C" plat::Hwnd InitializeItem(void*, plat::Hwnd) PLAT_ORDINAL(240);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/Types.h"

// The optimizer must not split or clone an ordinal entry: the pieces would
// carry the number as part of a symbol name, which the assembler refuses.
#define PLAT_ORDINAL(n) \
  __asm__("\"" #n "\"") __attribute__((noipa, optimize("no-reorder-blocks-and-partition")))

namespace plat {

// Loads a library by device path (or host path when it starts with '/').
// Null when the file is missing or not a library.
Instance LoadLibrary(std::u16string_view path);
bool FreeLibrary(Instance module);
// The entry at an ordinal; null when the library does not export it.
void* GetProcAddress(Instance module, std::uint32_t ordinal);
// The module holding an address (a library finds its own instance with the
// address of one of its functions); null for none.
Instance ModuleOf(const void* address);
// The program's own module.
Instance GetModuleHandle();
// The module's device path when it lies in the device root, else its host
// path; empty for an unknown module.
std::u16string GetModuleFileName(Instance module);

}  // namespace plat
