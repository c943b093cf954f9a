// One HTTP download into a file, on a worker thread of its own; the owner
// learns the outcome through OnDownloadComplete, called on that thread.
//
// The data arrives in destination + ".tmp" and replaces the destination,
// under the worker's lock, only when the transfer ran to its end. A
// transfer that breaks off (reset, a body short of its declared length, a
// read failure, a time-out or a transfer slower than the device's floor)
// counts as failed: the destination stays as it was and the ".tmp" file is
// removed. So does a body longer than the size limit (SetSizeLimit; a
// declared length over it fails before anything is written), and, for an
// owner that asked for it (SetRequireSuccess), a reply whose status is not
// 2xx. Otherwise the HTTP status is not examined: an error page that
// arrives whole is stored like any other body; owners check content.
//
// Download while a transfer runs abandons that transfer: the transfer works
// on a job of its own (copies of the URL and paths, its own gates), so it
// never writes the ".tmp" file again, never replaces the destination and
// never calls the completion once abandoned; the ".tmp" file it began is
// removed as it is abandoned. A completion that had already
// begun runs to its end. Destroying the object waits for such a completion,
// so completion code must not wait for the thread that destroys its owner
// (post to it rather than send). Classes that override OnDownloadComplete
// call AbandonTransfer() first in their destructor, while their own part
// still exists.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "monitor/CVelCustomThread.h"

class CVelDownLoad {
 public:
  CVelDownLoad();
  virtual ~CVelDownLoad();
  CVelDownLoad(const CVelDownLoad&) = delete;
  CVelDownLoad& operator=(const CVelDownLoad&) = delete;

  // Called once at the end of every download that was not abandoned, success
  // or failure, on the worker thread, with no lock held.
  virtual void OnDownloadComplete() = 0;

  // Null stores the empty string.
  void SetUrl(const char16_t* url);
  void SetDestination(const char16_t* path);

  // Size limits: the update reply and the bookmark list are small XML
  // files, a new version of the program is a package of a few megabytes.
  static constexpr std::uint64_t kReplyLimit = 1024 * 1024;
  static constexpr std::uint64_t kNewVersionLimit = 64 * 1024 * 1024;

  // The most bytes a body may have; applies to downloads started later.
  // kNewVersionLimit until set.
  void SetSizeLimit(std::uint64_t bytes);
  // Whether only a reply with a 2xx status counts (applies to downloads
  // started later). Off until set.
  void SetRequireSuccess(bool on);

  // Abandons a running transfer, then starts a new one; returns at once.
  void Download(const char16_t* url, const char16_t* destination);

  std::int32_t IsSucceeded() const { return succeeded_.load(); }
  std::u16string GetDestination();

  // The worker's lock: guards the URL, the destination path and the
  // replacement of the destination file.
  bool Lock() { return worker_.Lock(); }
  bool Unlock() { return worker_.Unlock(); }

  // The device path of the temporary file for a destination.
  static std::u16string TemporaryPath(const std::u16string& destination) { return destination + u".tmp"; }

 protected:
  // Abandons the running transfer and waits for a completion that has
  // already begun; afterwards the transfer touches nothing of this object.
  void AbandonTransfer();

 private:
  struct Job;
  static std::uint32_t Run(void* job);
  static void Transfer(Job& job);
  void AbandonJob(bool waitForCompletion);

  std::atomic<std::int32_t> succeeded_{0};
  std::u16string url_;
  std::u16string destination_;
  std::uint64_t sizeLimit_ = kNewVersionLimit;
  bool requireSuccess_ = false;
  CVelCustomThread worker_;
  std::shared_ptr<Job> job_;  // the latest transfer's job
};
