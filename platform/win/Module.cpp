/*
 * Maps each module's load base address, which is its Instance handle, to the dlopen handle that
 * keeps it loaded. LoadLibrary turns a device or host path into a host file, opens it and records
 * base to handle under g_lock. FreeLibrary and GetProcAddress look the handle up by base under the
 * same lock, so only libraries opened here can be freed or searched. ModuleOf, GetModuleHandle and
 * GetModuleFileName work from any loaded address through dladdr.
 */
#include "platform/win/Module.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "platform/base/Text.h"
#include "platform/fs/DeviceFs.h"

namespace plat {
namespace {

std::mutex g_lock;
// Guarded by g_lock; holds only libraries opened by LoadLibrary, never the program itself.
std::map<Instance, void*> g_handles;  // module base -> dlopen handle

}  // namespace

Instance LoadLibrary(std::u16string_view path) {
  std::string host;
  // A leading '/' marks a host path, used as is after UTF-8 conversion; any other path must map
  // through the device root, or loading fails before dlopen.
  if (!path.empty() && path[0] == u'/')
    host = WideToUtf8(path);
  else if (!DeviceToHostPath(path, host))
    return nullptr;
  // RTLD_NOW resolves every reference at load, so a library with an unresolved symbol fails here
  // rather than at its first call.
  void* handle = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  // The base address names the module, as the phone's instance handle does;
  // the module's dynamic section lies inside it.
  link_map* lm = nullptr;
  Instance base = nullptr;
  // l_ld is the library's dynamic section, which lies inside the mapped file, so dladdr on it
  // yields the library's base.
  if (dlinfo(handle, RTLD_DI_LINKMAP, &lm) == 0 && lm) base = ModuleOf(lm->l_ld);
  if (!base) {
    // Without a base the handle could never be found again, so the reference is dropped at once.
    dlclose(handle);
    return nullptr;
  }
  std::lock_guard<std::mutex> hold(g_lock);
  g_handles[base] = handle;
  return base;
}

bool FreeLibrary(Instance module) {
  void* handle;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = g_handles.find(module);
    if (it == g_handles.end()) return false;
    handle = it->second;
    g_handles.erase(it);
  }
  // g_lock is released before dlclose, which may run the library's static destructors.
  return dlclose(handle) == 0;
}

void* GetProcAddress(Instance module, std::uint32_t ordinal) {
  void* handle;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = g_handles.find(module);
    if (it == g_handles.end()) return nullptr;
    handle = it->second;
  }
  // Ordinal 240 looks up the symbol named "240", the name PLAT_ORDINAL(240) gives an entry.
  std::string name = std::to_string(ordinal);
  void* sym = dlsym(handle, name.c_str());
  // Only the library's own export counts, not a same-named one elsewhere.
  Dl_info info{};
  if (!sym || !dladdr(sym, &info) || info.dli_fbase != module) return nullptr;
  return sym;
}

Instance ModuleOf(const void* address) {
  Dl_info info{};
  if (!address || !dladdr(address, &info)) return nullptr;
  return info.dli_fbase;
}

// The address of this function lies in the module this code is linked into.
Instance GetModuleHandle() { return ModuleOf(reinterpret_cast<const void*>(&GetModuleHandle)); }

std::u16string GetModuleFileName(Instance module) {
  std::string host;
  if (module == GetModuleHandle()) {
    char buf[4096];
    // readlink writes no terminator, so the returned length bounds the string.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    host.assign(buf, static_cast<std::size_t>(n));
  } else {
    Dl_info info{};
    if (!module || !dladdr(module, &info) || !info.dli_fname) return {};
    host = info.dli_fname;
  }
  std::string root = DeviceRoot();
  // The character after the root must be '/': with root "/r/dev", "/r/dev/bin/a.so" becomes
  // "\bin\a.so", while "/r/device/a.so" stays a host path.
  if (!root.empty() && host.compare(0, root.size(), root) == 0 && host.size() > root.size() &&
      host[root.size()] == '/') {
    std::u16string device = Utf8ToWide(host.substr(root.size()));
    for (auto& c : device)
      if (c == u'/') c = u'\\';
    return device;
  }
  return Utf8ToWide(host);
}

}  // namespace plat
