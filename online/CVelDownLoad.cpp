#include "online/CVelDownLoad.h"

#include <mutex>

#include "platform/fs/DeviceFs.h"
#include "platform/fs/SafeSave.h"
#include "platform/net/Internet.h"

namespace {

constexpr char16_t kAgent[] = u"Zumora";
constexpr std::uint32_t kChunk = 1024;

}  // namespace

// What one transfer works on. The worker thread holds a share, so the job
// outlives an owner that abandoned it.
struct CVelDownLoad::Job {
  CVelDownLoad* owner = nullptr;
  std::u16string url;
  std::u16string destination;
  std::uint64_t sizeLimit = 0;
  bool requireSuccess = false;
  std::atomic<bool> abandoned{false};
  bool fileBegun = false;  // the ".tmp" file exists because of this job (under fileGate)
  // Held around every use of the ".tmp" file and the replacement; setting
  // `abandoned` under it means no later write or rename.
  std::recursive_mutex fileGate;
  // Held while the transfer touches its owner at the end; only the owner's
  // destruction waits for it.
  std::recursive_mutex ownerGate;
};

CVelDownLoad::CVelDownLoad() {
  SetUrl(nullptr);
  SetDestination(nullptr);
}

CVelDownLoad::~CVelDownLoad() {
  AbandonTransfer();
  worker_.Terminate();
}

void CVelDownLoad::SetUrl(const char16_t* url) {
  Lock();
  url_ = url ? url : u"";
  Unlock();
}

void CVelDownLoad::SetDestination(const char16_t* path) {
  Lock();
  destination_ = path ? path : u"";
  Unlock();
}

std::u16string CVelDownLoad::GetDestination() {
  Lock();
  std::u16string copy = destination_;
  Unlock();
  return copy;
}

void CVelDownLoad::SetSizeLimit(std::uint64_t bytes) {
  Lock();
  sizeLimit_ = bytes;
  Unlock();
}

void CVelDownLoad::SetRequireSuccess(bool on) {
  Lock();
  requireSuccess_ = on;
  Unlock();
}

void CVelDownLoad::AbandonJob(bool waitForCompletion) {
  if (!job_) return;
  {
    std::lock_guard<std::recursive_mutex> gate(job_->fileGate);
    // No partial file outlives its transfer; the next job has not begun yet.
    if (!job_->abandoned && job_->fileBegun) plat::DeleteFile(TemporaryPath(job_->destination));
    job_->abandoned = true;
  }
  if (waitForCompletion) {
    std::lock_guard<std::recursive_mutex> gate(job_->ownerGate);  // a completion in progress ends first
  }
}

void CVelDownLoad::AbandonTransfer() {
  AbandonJob(true);
  worker_.Terminate();
}

void CVelDownLoad::Download(const char16_t* url, const char16_t* destination) {
  SetUrl(url);
  SetDestination(destination);
  AbandonJob(false);
  worker_.Terminate();
  auto job = std::make_shared<Job>();
  job->owner = this;
  Lock();
  job->url = url_;
  job->destination = destination_;
  job->sizeLimit = sizeLimit_;
  job->requireSuccess = requireSuccess_;
  Unlock();
  succeeded_ = 1;
  job_ = job;
  if (!worker_.Start(&CVelDownLoad::Run, std::shared_ptr<void>(job, job.get()), true)) succeeded_ = 0;  // no thread: nothing will run
}

std::uint32_t CVelDownLoad::Run(void* job) {
  Transfer(*static_cast<Job*>(job));
  return CVelCustomThread::kFinished | 0;
}

void CVelDownLoad::Transfer(Job& job) {
  const std::u16string temporary = TemporaryPath(job.destination);
  bool ok = true;

  // Through the system's proxy settings first, then once directly.
  plat::HInternet internet = plat::InternetOpen(kAgent, plat::InternetAccess::Preconfigured);
  plat::HInternet request = nullptr;
  if (internet == nullptr) {
    ok = false;
  } else {
    request = plat::InternetOpenUrl(internet, job.url, {}, plat::kInternetFlagReload);
    if (request == nullptr) {
      plat::InternetCloseHandle(internet);
      internet = plat::InternetOpen(kAgent, plat::InternetAccess::Direct);
      if (internet != nullptr) request = plat::InternetOpenUrl(internet, job.url, {}, plat::kInternetFlagReload);
      if (request == nullptr) ok = false;
    }
  }

  if (ok) {
    // An error page is no list and no program, for owners that say so; a
    // body announced as too large is not begun.
    const int status = plat::HttpQueryStatusCode(request);
    if (job.requireSuccess && (status < 200 || status > 299)) ok = false;
    const std::int64_t declared = plat::HttpQueryContentLength(request);
    if (declared > 0 && static_cast<std::uint64_t>(declared) > job.sizeLimit) ok = false;
  }

  std::unique_ptr<plat::File> file;
  if (ok) {
    std::lock_guard<std::recursive_mutex> gate(job.fileGate);
    if (!job.abandoned) file = plat::File::Open(temporary, "w+b");
    if (!file) ok = false;
    job.fileBegun = file != nullptr;
  }

  if (ok) {
    bool broken = false;
    std::uint64_t total = 0;
    for (;;) {
      char buffer[kChunk] = {};
      std::uint32_t read = 0;
      if (!plat::InternetReadFile(request, buffer, kChunk, read)) {
        broken = true;  // reset, short body, time-out, too slow: not the whole file
        break;
      }
      if (read == 0) break;
      total += read;
      if (total > job.sizeLimit) {
        broken = true;  // an endless or oversized reply is cut off, not stored
        break;
      }
      std::lock_guard<std::recursive_mutex> gate(job.fileGate);
      if (job.abandoned) break;
      if (file->Write(buffer, read) != read) {
        broken = true;
        break;
      }
    }
    file->Close();
    file.reset();
    std::lock_guard<std::recursive_mutex> gate(job.fileGate);
    if (broken && !job.abandoned) {
      plat::DeleteFile(temporary);
      job.fileBegun = false;
      ok = false;
    }
  }

  {
    std::lock_guard<std::recursive_mutex> ownerGate(job.ownerGate);
    if (!job.abandoned) {
      CVelDownLoad& owner = *job.owner;
      owner.Lock();
      {
        std::lock_guard<std::recursive_mutex> gate(job.fileGate);
        if (!job.abandoned) {
          // The target is replaced whole or not at all. A failed rename
          // leaves the old file as it was and the download in the ".tmp"
          // file, and is no success.
          if (ok && !plat::MoveFileWhole(temporary, job.destination)) ok = false;
          job.fileBegun = false;
          owner.succeeded_ = ok ? 1 : 0;
        }
      }
      owner.Unlock();
      if (!job.abandoned) owner.OnDownloadComplete();
    }
  }

  if (request != nullptr) plat::InternetCloseHandle(request);
  if (internet != nullptr) plat::InternetCloseHandle(internet);
}
