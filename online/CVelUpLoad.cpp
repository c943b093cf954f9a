/*
 * Posts a stored body to a URL on a worker thread. SetBody converts or copies the caller's data
 * under the lock. Upload copies the URL and body into a shared Job, and Transfer works only on
 * that copy: it picks the Content-Type from the kind, connects with a proxy-then-direct fallback
 * and reports through OnUploadComplete under the job's ownerGate. AbandonTransfer sets the job's
 * flag, then takes that gate, so it returns only after a completion that has begun.
 */
#include "online/CVelUpLoad.h"

#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/base/Format.h"
#include "platform/base/Text.h"
#include "platform/net/Internet.h"

namespace {

constexpr char16_t kAgent[] = u"Zumora";

// The server to connect to and the path to post to. An https:// URL keeps
// its scheme in the server, so the connection is made over TLS; any other
// URL is split as GetHostFromUrl splits it.
void SplitUrl(const std::u16string& url, std::u16string& server, std::u16string& path) {
  constexpr std::u16string_view kSecure = u"https://";
  // For an https URL, the server is everything before the first slash after the scheme, scheme
  // included, and the path is the rest from that slash; with no such slash the path is empty.
  if (url.compare(0, kSecure.size(), kSecure) == 0) {
    const std::size_t slash = url.find(u'/', kSecure.size());
    server = url.substr(0, slash);
    path = slash == std::u16string::npos ? std::u16string() : url.substr(slash);
    return;
  }
  server = GetHostFromUrl(url);
  // The path is whatever follows the first occurrence of the host; an empty host is found at 0, so
  // the whole URL becomes the path.
  const std::size_t at = url.find(server);
  path = at == std::u16string::npos ? std::u16string() : url.substr(at + server.size());
}

}  // namespace

struct CVelUpLoad::Job {
  CVelUpLoad* owner = nullptr;
  std::u16string url;
  std::vector<std::uint8_t> body;
  std::int32_t kind = kNoBody;
  std::atomic<bool> abandoned{false};
  std::recursive_mutex ownerGate;  // held while the transfer touches its owner
};

CVelUpLoad::CVelUpLoad() { SetUrl(nullptr); }

CVelUpLoad::~CVelUpLoad() {
  Lock();
  body_.reset();
  bodyLength_ = 0;
  bodyKind_ = kNoBody;
  Unlock();
  AbandonTransfer();
}

void CVelUpLoad::AbandonTransfer() {
  if (job_) {
    job_->abandoned = true;
    std::lock_guard<std::recursive_mutex> gate(job_->ownerGate);  // a completion in progress ends first
  }
  worker_.Terminate();
}

void CVelUpLoad::SetUrl(const char16_t* url) {
  Lock();
  url_ = url ? url : u"";
  Unlock();
}

void CVelUpLoad::SetBody(const void* data, std::uint32_t size, std::int32_t kind) {
  Lock();
  // Any earlier body is dropped first, so a rejected call leaves no body at all.
  body_.reset();
  bodyLength_ = 0;
  bodyKind_ = kNoBody;
  if (data != nullptr && size != 0) {
    std::string converted;
    bool fits = true;
    std::uint32_t length = size;
    if (kind == kFormText) {
      const char16_t* text = static_cast<const char16_t*>(data);
      plat::WideToAnsi(std::u16string_view(text, plat::WideLength(text)), converted);
      converted.push_back('\0');
      length = static_cast<std::uint32_t>(converted.size());
      // For "ab" and a size of 8, the buffer is 8 zero bytes with the first 3 filled, and
      // bodyLength_ is 3, so only 3 bytes are sent.
      fits = length <= size;  // a buffer of the caller's size must hold it
    }
    std::unique_ptr<std::uint8_t[]> buffer(fits ? new (std::nothrow) std::uint8_t[size]() : nullptr);
    if (buffer) {
      if (kind == kFormText)
        std::memcpy(buffer.get(), converted.data(), length);
      else
        std::memcpy(buffer.get(), data, size);
      body_ = std::move(buffer);
      bodyLength_ = length;
      bodyKind_ = kind;
    }
  }
  Unlock();
}

std::uint32_t CVelUpLoad::BodyLength() {
  Lock();
  std::uint32_t length = bodyLength_;
  Unlock();
  return length;
}

std::int32_t CVelUpLoad::BodyKind() {
  Lock();
  std::int32_t kind = bodyKind_;
  Unlock();
  return kind;
}

void CVelUpLoad::Upload(const char16_t* url, const void* data, std::uint32_t size, std::int32_t kind) {
  SetUrl(url);
  SetBody(data, size, kind);
  if (worker_.IsRunning()) return;  // the running upload goes on; nothing new starts
  auto job = std::make_shared<Job>();
  job->owner = this;
  Lock();
  job->url = url_;
  if (body_) job->body.assign(body_.get(), body_.get() + bodyLength_);
  job->kind = bodyKind_;
  Unlock();
  // Set before the thread starts, so IsSucceeded reads 1 while the upload runs, until the
  // completion records the outcome.
  succeeded_ = 1;
  job_ = job;
  // The aliasing shared_ptr gives the worker a share of the job, while Run receives the plain
  // pointer.
  if (!worker_.Start(&CVelUpLoad::Run, std::shared_ptr<void>(job, job.get()), true)) succeeded_ = 0;  // no thread: nothing will run
}

std::uint32_t CVelUpLoad::Run(void* job) {
  Transfer(*static_cast<Job*>(job));
  return CVelCustomThread::kFinished | 0;
}

void CVelUpLoad::Transfer(Job& job) {
  std::u16string host, path;
  SplitUrl(job.url, host, path);

  bool ok = true;
  const char16_t* header = nullptr;
  if (job.kind == kFormText)
    header = u"Content-Type: application/x-www-form-urlencoded";
  else if (job.kind == kMultipart)
    header = u"Content-Type: multipart/form-data";
  else
    ok = false;

  plat::HInternet internet = nullptr, connection = nullptr, request = nullptr;
  if (ok) {
    // Through the system's proxy settings first, then once directly.
    internet = plat::InternetOpen(kAgent, plat::InternetAccess::Preconfigured);
    if (internet == nullptr) ok = false;
  }
  if (ok) {
    auto connect = [&] {
      return plat::InternetConnect(internet, host, plat::kInternetDefaultHttpPort, {}, {},
                                   plat::InternetService::Http, plat::kInternetFlagNoCacheWrite);
    };
    connection = connect();
    // Only the connection step falls back; a failing request or send is not retried directly.
    if (connection == nullptr) {
      plat::InternetCloseHandle(internet);
      internet = plat::InternetOpen(kAgent, plat::InternetAccess::Direct);
      if (internet != nullptr) connection = connect();
      if (connection == nullptr) ok = false;
    }
  }
  if (ok) {
    request = plat::HttpOpenRequest(connection, u"POST", path, u"HTTP/1.0", {}, plat::kInternetFlagReload);
    if (request == nullptr) ok = false;
  }
  if (ok) {
    ok = plat::HttpSendRequest(request, header, job.body.data(), static_cast<std::uint32_t>(job.body.size()));
  }

  {
    std::lock_guard<std::recursive_mutex> gate(job.ownerGate);
    // AbandonTransfer sets `abandoned` before taking this gate, so a completion either finishes
    // first or is skipped.
    if (!job.abandoned) {
      job.owner->succeeded_ = ok ? 1 : 0;
      job.owner->OnUploadComplete();
    }
  }

  // Handles close child before parent: request, connection, then session.
  for (plat::HInternet h : {request, connection, internet}) {
    if (h != nullptr) plat::InternetCloseHandle(h);
  }
}

std::u16string UrlEncodeValue(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    // Each of these codes lies between 0x20 and 0x7F, so %x always gives two digits.
    if (c == u' ' || c == u'#' || c == u'%' || c == u'&' || c == u'+')
      out += plat::Format(u"%%%x", static_cast<unsigned>(c));
    else
      out += c;
  }
  return out;
}

std::u16string GetHostFromUrl(std::u16string_view url) {
  constexpr std::u16string_view kScheme = u"http://";
  // Without a '/', the whole remainder is the host.
  if (url.substr(0, kScheme.size()) == kScheme) url.remove_prefix(kScheme.size());
  return std::u16string(url.substr(0, url.find(u'/')));
}
