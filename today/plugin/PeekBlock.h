// The item's reading of the Today block and its own copy of the lines.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// What one read of the block found. Lines are cut at 259 units (the slot
// a line is kept in); a block without an end marker is read up to its end.
struct PeekBlockContent {
  bool connected = false;
  std::vector<std::u16string> lines;
};
PeekBlockContent ParsePeekBlock(const char16_t* block, std::size_t units);

// How the held lines changed when a fresh read was laid over them.
enum class PeekHeldChange { None, Replaced, Cleared };
PeekHeldChange UpdateHeldLines(std::vector<std::u16string>& held, std::vector<std::u16string>&& fresh);
