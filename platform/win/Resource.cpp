#include "platform/win/Resource.h"

#include <map>
#include <mutex>
#include <tuple>

#include "platform/win/Module.h"

namespace plat {
namespace {

using Key = std::tuple<Instance, ResourceKind, std::uint32_t>;
std::mutex g_lock;
std::map<Key, const ResourceEntry*> g_entries;

}  // namespace

bool RegisterResources(std::span<const ResourceEntry> entries) {
  if (entries.empty()) return false;
  Instance module = ModuleOf(entries.data());
  if (!module) return false;
  std::lock_guard<std::mutex> hold(g_lock);
  for (const ResourceEntry& e : entries) g_entries[{module, e.kind, e.id}] = &e;
  return true;
}

void UnregisterResources(std::span<const ResourceEntry> entries) {
  if (entries.empty()) return;
  Instance module = ModuleOf(entries.data());
  std::lock_guard<std::mutex> hold(g_lock);
  for (const ResourceEntry& e : entries) g_entries.erase({module, e.kind, e.id});
}

const ResourceEntry* FindResource(Instance module, ResourceKind kind, std::uint32_t id) {
  if (!module) module = GetModuleHandle();
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = g_entries.find({module, kind, id});
  return it == g_entries.end() ? nullptr : it->second;
}

Image* LoadIcon(Instance module, std::uint32_t id, int cx, int cy) {
  const ResourceEntry* e = FindResource(module, ResourceKind::Png, id);
  if (!e) return nullptr;
  Image* image = Image::FromPng(e->data, e->size);
  if (!image || cx <= 0 || cy <= 0 || (image->Width() == cx && image->Height() == cy)) return image;
  Image* scaled = image->Scaled(cx, cy);
  delete image;
  return scaled;
}

void DestroyIcon(Image* icon) { delete icon; }
Image* LoadBitmap(Instance module, std::uint32_t id) { return LoadIcon(module, id); }
void DeleteBitmap(Image* bitmap) { delete bitmap; }

std::u16string LoadString(Instance module, std::uint32_t id) {
  const ResourceEntry* e = FindResource(module, ResourceKind::String, id);
  return e && e->data ? std::u16string(static_cast<const char16_t*>(e->data)) : std::u16string();
}

}  // namespace plat
