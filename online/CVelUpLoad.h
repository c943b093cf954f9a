// One HTTP POST of a body, on a worker thread of its own; the reply is
// ignored and the owner learns the outcome through OnUploadComplete, called
// on that thread.
//
// The transfer works on a job of its own holding copies of the URL and the
// body, so SetUrl and SetBody never pull data from under a running upload
// (an Upload while one runs replaces the stored fields but starts nothing).
// Destroying the object waits for a completion that has begun; classes that
// override OnUploadComplete call AbandonTransfer() first in their destructor.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "monitor/CVelCustomThread.h"

class CVelUpLoad {
 public:
  enum BodyKind : std::int32_t { kNoBody = 0, kFormText = 1, kMultipart = 2 };

  CVelUpLoad();
  virtual ~CVelUpLoad();
  CVelUpLoad(const CVelUpLoad&) = delete;
  CVelUpLoad& operator=(const CVelUpLoad&) = delete;

  // Called once at the end of every upload that was started, success or
  // failure, on the worker thread.
  virtual void OnUploadComplete() = 0;

  void SetUrl(const char16_t* url);  // null stores the empty string
  // Kind 1: data is a zero-terminated wide text, stored in code page 936 with
  // its zero byte in a zero-filled buffer of `size` bytes (too small a size
  // stores no body). Other kinds: `size` bytes copied. Null data or size 0:
  // no body.
  void SetBody(const void* data, std::uint32_t size, std::int32_t kind);
  // SetUrl, SetBody, then starts the upload unless one is running.
  void Upload(const char16_t* url, const void* data, std::uint32_t size, std::int32_t kind);

  std::int32_t IsSucceeded() const { return succeeded_.load(); }
  bool Lock() { return worker_.Lock(); }
  bool Unlock() { return worker_.Unlock(); }

  // What SetBody stored, for the owner's checks.
  std::uint32_t BodyLength();
  std::int32_t BodyKind();

 protected:
  // Waits for a completion that has begun; afterwards the transfer touches
  // nothing of this object.
  void AbandonTransfer();

 private:
  struct Job;
  static std::uint32_t Run(void* job);
  static void Transfer(Job& job);

  std::atomic<std::int32_t> succeeded_{0};
  std::u16string url_;
  std::unique_ptr<std::uint8_t[]> body_;
  std::uint32_t bodyLength_ = 0;
  std::int32_t bodyKind_ = kNoBody;
  CVelCustomThread worker_;
  std::shared_ptr<Job> job_;
};

// Space, "#", "%", "&" and "+" become "%" and their code in lower-case hex
// ("%20", "%23", "%25", "%26", "%2b"); everything else is kept.
std::u16string UrlEncodeValue(std::u16string_view text);

// The host part of a URL: without a leading "http://" (exact case), up to
// the first "/". Other schemes are not recognised ("https:" comes back).
std::u16string GetHostFromUrl(std::u16string_view url);
