#include "platform/win/Resource.h"

#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "platform/win/Module.h"
#include "platform/win/Screen.h"

namespace plat {
namespace {

using Key = std::tuple<Instance, ResourceKind, std::uint32_t>;

// Tables register from static objects of other files, which may run before
// this file's statics exist: the store is made on first use.
struct Store {
  std::mutex lock;
  std::map<Key, const ResourceEntry*> entries;
  // Pictures decoded once (at the size asked): a title-bar icon is drawn
  // every few seconds, and a PNG decode costs far more than a copy.
  std::map<std::tuple<const ResourceEntry*, int, int>, std::unique_ptr<Image>> decoded;
};
Store& TheStore() {
  static Store* store = new Store();  // never destroyed: modules unregister late
  return *store;
}

}  // namespace

bool RegisterResources(std::span<const ResourceEntry> entries) {
  if (entries.empty()) return false;
  Instance module = ModuleOf(entries.data());
  if (!module) return false;
  Store& s = TheStore();
  std::lock_guard<std::mutex> hold(s.lock);
  for (const ResourceEntry& e : entries) s.entries[{module, e.kind, e.id}] = &e;
  return true;
}

void UnregisterResources(std::span<const ResourceEntry> entries) {
  if (entries.empty()) return;
  Instance module = ModuleOf(entries.data());
  Store& s = TheStore();
  std::lock_guard<std::mutex> hold(s.lock);
  for (const ResourceEntry& e : entries) s.entries.erase({module, e.kind, e.id});
  const ResourceEntry* first = entries.data();
  const ResourceEntry* last = first + entries.size();
  std::erase_if(s.decoded, [&](const auto& d) { return std::get<0>(d.first) >= first && std::get<0>(d.first) < last; });
}

const ResourceEntry* FindResource(Instance module, ResourceKind kind, std::uint32_t id) {
  if (!module) module = GetModuleHandle();
  Store& s = TheStore();
  std::lock_guard<std::mutex> hold(s.lock);
  auto it = s.entries.find({module, kind, id});
  return it == s.entries.end() ? nullptr : it->second;
}

namespace {

Image* Decode(const ResourceEntry* e, int cx, int cy) {
  Image* image = Image::FromPng(e->data, e->size);
  if (!image || cx <= 0 || cy <= 0 || (image->Width() == cx && image->Height() == cy)) return image;
  Image* scaled = image->Scaled(cx, cy);
  delete image;
  return scaled;
}

}  // namespace

Image* LoadIcon(Instance module, std::uint32_t id, int cx, int cy) {
  const ResourceEntry* e = FindResource(module, ResourceKind::Png, id);
  if (!e) return nullptr;
  Store& s = TheStore();
  std::lock_guard<std::mutex> hold(s.lock);
  std::unique_ptr<Image>& kept = s.decoded[{e, cx, cy}];
  if (!kept) kept.reset(Decode(e, cx, cy));
  // The caller owns (and may draw on) a copy of its own.
  return kept ? kept->Scaled(kept->Width(), kept->Height()) : nullptr;
}

void DestroyIcon(Image* icon) { delete icon; }
Image* LoadBitmap(Instance module, std::uint32_t id) { return LoadIcon(module, id); }

Image* LoadDpiBitmap(Instance module, std::uint32_t id) {
  Image* natural = LoadIcon(module, id);
  if (!natural) return nullptr;
  const int w = ScaleForDpi(natural->Width()), h = ScaleForDpi(natural->Height());
  if (w == natural->Width() && h == natural->Height()) return natural;
  delete natural;
  return LoadIcon(module, id, w, h);
}
void DeleteBitmap(Image* bitmap) { delete bitmap; }

std::u16string LoadString(Instance module, std::uint32_t id) {
  const ResourceEntry* e = FindResource(module, ResourceKind::String, id);
  return e && e->data ? std::u16string(static_cast<const char16_t*>(e->data)) : std::u16string();
}

}  // namespace plat
