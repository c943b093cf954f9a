// A menu's items (internal to the window layer).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/Menu.h"

namespace plat {

struct MenuItem {
  std::uint32_t flags = 0;
  std::uint32_t id = 0;
  std::u16string text;
  Menu* popup = nullptr;  // owned
};

class Menu {
 public:
  Menu() = default;
  ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;
  // By command (searching submenus) or by position (this level only).
  MenuItem* Find(std::uint32_t item, std::uint32_t flags, Menu** holder = nullptr, int* position = nullptr);
  std::vector<MenuItem> items;
};

}  // namespace plat
