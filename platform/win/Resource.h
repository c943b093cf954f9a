// Resources: icons and bitmaps (PNG), string tables and menus, looked up by
// number in the module that owns them. A module registers its table once,
// at load, from a static object:
//
//   static const plat::ResourceEntry kResources[] = {...};
//   static plat::ResourceRegistration reg(kResources);
//
// PNG data is embedded at build time by bytrove_embed_png (see
// platform/win/Resources.cmake).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/win/Paint.h"
#include "platform/win/Types.h"

namespace plat {

enum class ResourceKind { Png, String, Menu };

struct MenuTemplateItem;

struct ResourceEntry {
  ResourceKind kind;
  std::uint32_t id;
  const void* data;   // PNG bytes, a zero-terminated char16_t text, or MenuTemplateItem[]
  std::size_t size;   // bytes for PNG, items for a menu, unused for text
};

// Adds the module's table (the module is the one holding `entries`).
bool RegisterResources(std::span<const ResourceEntry> entries);
void UnregisterResources(std::span<const ResourceEntry> entries);

struct ResourceRegistration {
  explicit ResourceRegistration(std::span<const ResourceEntry> e) : entries(e) { RegisterResources(e); }
  ~ResourceRegistration() { UnregisterResources(entries); }
  std::span<const ResourceEntry> entries;
};

// An icon at the asked size (scaled when the PNG differs; 0 keeps it);
// the caller owns it (DestroyIcon). Null when the module has no such image.
Image* LoadIcon(Instance module, std::uint32_t id, int cx = 0, int cy = 0);
void DestroyIcon(Image* icon);
Image* LoadBitmap(Instance module, std::uint32_t id);
// A picture drawn for 96 dpi, scaled to the screen's dpi as the controls
// and text around it are (DeleteBitmap). Null when missing.
Image* LoadDpiBitmap(Instance module, std::uint32_t id);
void DeleteBitmap(Image* bitmap);
// Empty when missing.
std::u16string LoadString(Instance module, std::uint32_t id);
const ResourceEntry* FindResource(Instance module, ResourceKind kind, std::uint32_t id);

}  // namespace plat
