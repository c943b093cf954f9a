// The named file mapping backed by no file: a block of shared memory that
// any process of the device creates or opens by name. As on the phone, the
// block lives while a handle to it is open; closing the last handle destroys
// it, and the next creation starts from zeros. A handle that dies with its
// process counts as closed. The block's file lies in the user's private
// folder (see IpcName.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/ipc/IpcName.h"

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
  bool IsOpen() const { return file_.IsOpen(); }
  bool AlreadyExisted() const { return existed_; }
  std::uint32_t Size() const { return size_; }
  void Close();

  // The block copied in and out without a view: these never fault, even
  // when somebody cut the file short (what is missing reads as zeros, and a
  // write puts the block back to its size). Read fills `size` bytes from
  // the start; Write puts `size` bytes at the start. False on failure or
  // beyond the block's size.
  bool Read(void* out, std::size_t size) const;
  bool Write(const void* data, std::size_t size);

 private:
  friend class MappedView;
  // Brings the file back to the block's size if somebody shrank it.
  bool KeepSize() const;
  IpcFile file_;
  bool existed_ = false;
  std::uint32_t size_ = 0;
};

// A view of a whole mapping, read-only or writable. The view stays usable
// after the mapping handle is closed, until Unmap. The file is checked to
// hold the whole block before it is mapped.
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
