// The named file mapping backed by no file: a block of shared memory that
// any process of the device creates or opens by name. As on the phone, the
// block lives while a handle to it is open; closing the last handle destroys
// it, and the next creation starts from zeros. A handle that dies with its
// process counts as closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plat {

class FileMapping {
 public:
  FileMapping() = default;
  ~FileMapping() { Close(); }
  FileMapping(const FileMapping&) = delete;
  FileMapping& operator=(const FileMapping&) = delete;

  // Creates the named block of `size` bytes, or opens it when it exists
  // (AlreadyExisted() then says so). False on failure or when this handle
  // is already open.
  bool Create(std::u16string_view name, std::uint32_t size);
  bool IsOpen() const { return mapFd_ >= 0; }
  bool AlreadyExisted() const { return existed_; }
  std::uint32_t Size() const { return size_; }
  void Close();

 private:
  friend class MappedView;
  int mapFd_ = -1;
  int refsFd_ = -1;  // holds a shared lock for as long as the handle is open
  bool existed_ = false;
  std::uint32_t size_ = 0;
  char path_[256] = {};
};

// A view of a whole mapping, read-only or writable. The view stays usable
// after the mapping handle is closed, until Unmap.
class MappedView {
 public:
  MappedView() = default;
  ~MappedView() { Unmap(); }
  MappedView(const MappedView&) = delete;
  MappedView& operator=(const MappedView&) = delete;

  bool Map(const FileMapping& mapping, bool writable);
  void Unmap();
  void* Data() const { return data_; }
  std::size_t Size() const { return size_; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace plat
