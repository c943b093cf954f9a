// The device file system on a host folder, the device root.
//
// Device paths use "\" and start at the root ("\Program Files\Bytrove\x.xml");
// "\a\b" maps to ROOT/a/b. Where no host file has the exact name, a name that
// differs only in ASCII letter case is found, as the phone's file system
// would. A path can never reach outside the root ("..", "." components are
// refused).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The root: $BYTROVE_DEVICE_ROOT, else ${XDG_DATA_HOME:-$HOME/.local/share}/bytrove/device.
// Created on first use.
std::string DeviceRoot();
// Tests point the layer at a folder of their own; empty goes back to the
// environment's choice.
void SetDeviceRootForTest(const std::string& hostFolder);

// Device path -> host path (UTF-8), resolving each existing component
// without regard to letter case. False when the path escapes the root or is
// not absolute.
bool DeviceToHostPath(std::u16string_view devicePath, std::string& hostPath);

// The C runtime's byte-stream file on a device path. Modes: "rb", "rb+",
// "wb", "w+b" (also "r+b", "ab"). Open returns null on failure and sets
// LastFileError() to a readable message.
class File {
 public:
  enum class Origin { Begin, Current, End };

  static std::unique_ptr<File> Open(std::u16string_view devicePath, std::string_view mode);
  ~File();

  std::size_t Read(void* buffer, std::size_t size);         // bytes read
  // Reads at `offset` without moving the position: one call where a seek
  // and a read would take two.
  std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t size);
  std::size_t Write(const void* buffer, std::size_t size);  // bytes written
  bool Seek(std::int64_t offset, Origin origin);
  std::int64_t Tell() const;                               // -1 on failure
  std::int64_t Length() const;                             // -1 on failure
  bool Truncate(std::int64_t length);
  bool Flush();
  bool Sync();  // to the disk itself (fsync), so a power loss keeps what was written
  void Close();

 private:
  friend class ResolvedPath;
  explicit File(int fd);
  // A host path already resolved; a folder is refused when asked to check.
  static std::unique_ptr<File> OpenHost(const std::string& hostPath, std::string_view mode, bool refuseFolder);
  int fd_;
};

// A device path that is opened many times in a row (the history file's
// probes): the walk from the device root to the host file is done once and
// its result reused, so a further open costs one open. A failed open walks
// the path again and retries once (the file was moved or renamed), and so
// does every open that may create the file, so a new file takes the
// spelling of a twin that differs only in letter case. A root set with
// SetDeviceRootForTest is followed at once; one changed in the environment
// is seen when the path is next walked. Once the host file has opened as a
// file, further opens do not look at its type again: a folder put in its
// place fails at the first read. No lock: the callers serialise, as they do
// for the file itself.
class ResolvedPath {
 public:
  ResolvedPath() = default;
  explicit ResolvedPath(std::u16string_view devicePath) { Set(devicePath); }

  void Set(std::u16string_view devicePath);  // forgets what was resolved
  const std::u16string& Device() const { return device_; }

  // As File::Open on the device path.
  std::unique_ptr<File> Open(std::string_view mode) const;
  // As FileLength on the device path.
  std::int64_t Length() const;

 private:
  // The host path, walked again when forced or when the root has changed;
  // null when the device path is unusable.
  const std::string* Host(bool fresh) const;

  std::u16string device_;
  mutable std::string host_;             // empty until resolved
  mutable std::uint64_t generation_ = 0;  // of the root setting it was resolved under
  mutable bool isFile_ = false;           // host_ has opened as a file
};

// The system's message for the last failure of this thread's file calls.
std::u16string LastFileError();

// Opens counted since start; tests check that caches avoid the file.
std::uint64_t FileOpenCount();

bool DeleteFile(std::u16string_view devicePath);  // files only
bool RemoveDirectory(std::u16string_view devicePath);  // empty folders only; never the root
// Fails when the target exists, as on the phone; a name that differs only in
// letter case names the same file, so such a rename fails too.
bool MoveFile(std::u16string_view from, std::u16string_view to);
// Copies through a temporary beside the target, so a failed copy leaves the
// old target whole. A file copied onto itself is left untouched.
bool CopyFile(std::u16string_view from, std::u16string_view to, bool failIfExists);
// One level, as on the phone: the parent must exist. True when the folder
// exists afterwards.
bool CreateDirectory(std::u16string_view devicePath);
bool FileExists(std::u16string_view devicePath);  // anything but a folder
bool DirectoryExists(std::u16string_view devicePath);
std::int64_t FileLength(std::u16string_view devicePath);  // -1 when missing

struct FindEntry {
  std::u16string name;
  bool isDirectory = false;
  std::int64_t size = 0;
};
// Entries of a folder matching a pattern of '*' and '?' ("*.*" matches
// every name, as on the phone), sorted by name; "." and ".." left out.
// False when the folder does not exist.
bool FindFiles(std::u16string_view folder, std::u16string_view pattern, std::vector<FindEntry>& out);

}  // namespace plat
