#include "online/CVelDownLoad.h"

#include <mutex>

#include "platform/fs/DeviceFs.h"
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
  std::atomic<bool> abandoned{false};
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

void CVelDownLoad::AbandonJob(bool waitForCompletion) {
  if (!job_) return;
  {
    std::lock_guard<std::recursive_mutex> gate(job_->fileGate);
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

  std::unique_ptr<plat::File> file;
  if (ok) {
    std::lock_guard<std::recursive_mutex> gate(job.fileGate);
    if (!job.abandoned) file = plat::File::Open(temporary, "w+b");
    if (!file) ok = false;
  }

  if (ok) {
    bool broken = false;
    for (;;) {
      char buffer[kChunk] = {};
      std::uint32_t read = 0;
      if (!plat::InternetReadFile(request, buffer, kChunk, read)) {
        broken = true;  // reset, short body, time-out: not the whole file
        break;
      }
      if (read == 0) break;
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
          if (ok) {
            plat::DeleteFile(job.destination);  // failures of either step are ignored
            plat::MoveFile(temporary, job.destination);
          }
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
