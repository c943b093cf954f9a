// Where the named objects of the device live on the host: files in a folder
// that only this user can enter, "bytrove-<digest of the device root>"
// under $XDG_RUNTIME_DIR (when that folder is the user's own and closed to
// others), else under "/dev/shm/bytrove-<uid>" (or "/tmp/bytrove-<uid>"),
// created 0700 and checked to be the user's own folder and no link. Two
// device roots never meet in one object; no other user can reach them.
//
// The folder is resolved once and kept open; each object's file is opened
// relative to it, created 0600, never through a link, and checked to be a
// plain file of this user with no other name.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// The host path of the named object with a suffix (".map", ".lock"); empty
// when the name is empty or no safe folder can be had.
std::string IpcHostPath(std::u16string_view name, std::string_view suffix);

// An open handle on one named object's file, counted among the handles of
// every process: the file is removed when the last handle is closed (a
// handle that dies with its process counts as closed). Byte 0 of the file
// is free for a try-lock of the caller (see TryLockByte).
class IpcFile {
 public:
  IpcFile() = default;
  ~IpcFile() { Close(); }
  IpcFile(const IpcFile&) = delete;
  IpcFile& operator=(const IpcFile&) = delete;

  // Opens or creates the file; false when the name is empty, no safe folder
  // exists, or what stands at the name is not a plain file of this user.
  bool Open(std::u16string_view name, std::string_view suffix);
  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  // True when another handle (here or in another process) is open too.
  bool OthersOpen() const;
  // Whether the name still leads to this handle's file (nobody removed or
  // replaced it behind the handles' back).
  bool StillNamed() const;
  // The last handle removes the file.
  void Close();

  // A try-lock of byte 0 that never waits: true when this handle got it.
  bool TryLockByte();
  void UnlockByte();

 private:
  int fd_ = -1;
  int dir_ = -1;      // the folder it was opened in
  std::string file_;  // the name inside the folder
  unsigned long dev_ = 0, ino_ = 0;
};

}  // namespace plat
