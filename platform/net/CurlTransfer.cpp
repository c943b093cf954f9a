/*
 * Runs one HTTP or HTTPS exchange on a libcurl easy handle inside its own multi handle, advanced
 * only when the reader calls. Start builds and configures both handles. AwaitResponse and Read
 * call Pump, which performs one step and waits at most one slice. The three callbacks feed body
 * bytes into data_ and keep lastActivity_ fresh. Pump checks lastActivity_ against receiveMs_ to
 * time the transfer out. done_ and result_ hold the first ending recorded by Finish. paused_ links
 * OnBody's back-pressure to Read's resume.
 */
#include "platform/net/CurlTransfer.h"

#include <curl/curl.h>
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/base/Thread.h"
#include "platform/net/InternetSettings.h"

namespace plat::net {
namespace {

// The longest single wait in Pump, and so the bound on how late an abandon or time-out is noticed.
constexpr int kSliceMs = 100;
// Where the system's certificate store lives; used beside an extra CA file.
constexpr char kSystemCaPath[] = "/etc/ssl/certs";

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] {
    // curl_global_init is not thread-safe, hence the once_flag around it.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // A server that closes while TLS writes must fail that write, not end
    // the program: the default action of SIGPIPE goes (a handler set by the
    // program stays).
    struct sigaction current {};
    if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) ::signal(SIGPIPE, SIG_IGN);
  });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

// Works on bytes: a space becomes "%20" and each byte of a non-ASCII character, e.g. 0xC3, becomes
// "%C3".
std::string EscapeUrl(std::string_view url) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size());
  for (unsigned char c : url) {
    if (c <= 0x20 || c >= 0x7F) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::unique_ptr<Transfer> Transfer::Start(const TransferRequest& request) {
  const bool secure = StartsWithNoCase(request.url, "https://");
  if (!secure && !StartsWithNoCase(request.url, "http://")) return nullptr;
  GlobalInit();
  std::unique_ptr<Transfer> t(new Transfer());
  CURL* easy = curl_easy_init();
  CURLM* multi = curl_multi_init();
  t->easy_ = easy;
  t->multi_ = multi;
  // easy_ and multi_ are stored before this check so that the Transfer's destructor frees
  // whichever of them was created.
  if (easy == nullptr || multi == nullptr) return nullptr;
  t->connectOnly_ = request.connectOnly;
  t->receiveMs_ = request.receiveMs;
  // The first bytes may take the connect time and one receive wait.
  t->lastActivity_ = Clock::now() + std::chrono::milliseconds(request.connectMs);

  const InternetSettings settings = ReadInternetSettings();
  // Only the URL option decides ok; the other options' results are not checked.
  bool ok = curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str()) == CURLE_OK;
  // Keeps libcurl from using signals for its time-outs, which would act on the whole process
  // rather than this thread.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_USERAGENT, request.agent.c_str());
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectMs));
  if (settings.lowSpeedLimit > 0) {
    // libcurl aborts when fewer than lowSpeedLimit bytes per second arrive for lowSpeedTime
    // seconds; Read then returns -1.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(settings.lowSpeedLimit));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings.lowSpeedTime));
  }
  if (!settings.caFile.empty()) {
    // The extra authorities join the system's store instead of replacing it.
    curl_easy_setopt(easy, CURLOPT_CAINFO, settings.caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_CAPATH, kSystemCaPath);
  }
  // An empty proxy string makes libcurl skip every proxy, the environment variables included.
  if (request.direct) curl_easy_setopt(easy, CURLOPT_PROXY, "");
  if (request.followRedirects) {
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(request.maxRedirects));
    // What began over HTTPS stays on HTTPS.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  }
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION,
                   request.http10 ? static_cast<long>(CURL_HTTP_VERSION_1_0) : static_cast<long>(CURL_HTTP_VERSION_1_1));

  curl_slist* list = nullptr;
  // libcurl keeps using the list rather than copying it, so it lives in headerList_ until the
  // destructor.
  for (const std::string& line : request.headers) list = curl_slist_append(list, line.c_str());
  list = curl_slist_append(list, "Expect:");  // the body goes at once, no 100-continue round
  t->headerList_ = list;
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);

  if (request.verb == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (request.verb != "GET" || request.withBody) {
    // Copied into the Transfer because CURLOPT_POSTFIELDS does not copy the data. "PUT" without
    // withBody sends no body, only the custom verb, while "DELETE" with withBody sends both.
    t->body_ = request.body;
    if (request.withBody || request.verb == "POST") {
      // The size is set first so a body with zero bytes or embedded NULs is not measured by
      // strlen.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body_.size()));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t->body_.data());
    }
    if (request.verb != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.verb.c_str());
  }
  if (request.connectOnly) curl_easy_setopt(easy, CURLOPT_CONNECT_ONLY, 1L);

  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  // The raw pointer stays valid because the object behind the unique_ptr never moves.
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, t.get());
  // Without this the transfer-info callback, and with it the upload activity and abandon checks,
  // would never run.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  if (!ok || curl_multi_add_handle(multi, easy) != CURLM_OK) return nullptr;
  return t;
}

Transfer::~Transfer() {
  // The easy handle leaves the multi handle before either is cleaned up.
  if (multi_ != nullptr && easy_ != nullptr) curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(easy_));
  if (easy_ != nullptr) curl_easy_cleanup(static_cast<CURL*>(easy_));
  if (multi_ != nullptr) curl_multi_cleanup(static_cast<CURLM*>(multi_));
  curl_slist_free_all(static_cast<curl_slist*>(headerList_));
}

void Transfer::Finish(int code) {
  // Only the first ending counts; a time-out followed by libcurl's own done message keeps the
  // time-out.
  if (done_) return;
  done_ = true;
  result_ = code;
}

void Transfer::Pump() {
  if (done_) return;
  if (Thread::CurrentIsAbandoned()) return Finish(CURLE_ABORTED_BY_CALLBACK);
  // While paused the reader, not the server, is holding the transfer back, so the receive timer is
  // not applied.
  if (!paused_ && Clock::now() - lastActivity_ > std::chrono::milliseconds(receiveMs_))
    return Finish(CURLE_OPERATION_TIMEDOUT);
  CURLM* multi = static_cast<CURLM*>(multi_);
  int running = 0;
  if (curl_multi_perform(multi, &running) != CURLM_OK) return Finish(CURLE_FAILED_INIT);
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
    if (message->msg == CURLMSG_DONE) Finish(message->data.result);
  }
  // Returns without waiting when there is something for the caller to take or resume, so a wait
  // only happens with nothing to hand over.
  if (done_ || pos_ < data_.size() || paused_) return;
  curl_multi_poll(multi, nullptr, 0, kSliceMs, nullptr);
}

bool Transfer::AwaitResponse() {
  while (!done_ && !bodyStarted_ && !(paused_)) Pump();
  if (connectOnly_) return done_ && result_ == CURLE_OK;
  // A finished transfer without body bytes, such as a HEAD or an empty body, counts as a response.
  if (bodyStarted_ || (done_ && result_ == CURLE_OK)) return true;
  // A head came but the body broke off before its first byte: the reader
  // learns it from Read.
  return result_ != CURLE_TOO_MANY_REDIRECTS && result_ != CURLE_ABORTED_BY_CALLBACK && Status() != 0;
}

long Transfer::Status() const {
  long status = 0;
  // Stays 0 when no response head has arrived.
  curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_RESPONSE_CODE, &status);
  return status;
}

std::int64_t Transfer::DeclaredLength() const {
  curl_off_t length = -1;
  // libcurl gives -1 when no length was declared.
  if (curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) return -1;
  return length;
}

long Transfer::Read(char* buffer, std::size_t size) {
  if (connectOnly_) return -1;
  while (pos_ == data_.size()) {
    data_.clear();
    pos_ = 0;
    if (paused_) {
      paused_ = false;
      // Resuming may call OnBody at once, so the loop looks at data_ again before pumping.
      curl_easy_pause(static_cast<CURL*>(easy_), CURLPAUSE_CONT);  // may hand over data at once
      continue;
    }
    // Once every buffered byte is read, the stored result decides between a complete body (0) and
    // a broken one (-1).
    if (done_) return result_ == CURLE_OK ? 0 : -1;
    Pump();
  }
  const std::size_t n = std::min(size, data_.size() - pos_);
  std::memcpy(buffer, data_.data() + pos_, n);
  pos_ += n;
  return static_cast<long>(n);
}

std::size_t Transfer::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
  Transfer* t = static_cast<Transfer*>(self);
  const std::size_t n = size * count;
  // Only unread bytes count, and the check comes before appending, so data_ can exceed
  // kMaxBuffered by up to one chunk. Returning CURL_WRITEFUNC_PAUSE makes libcurl keep the chunk
  // and deliver it again after the resume.
  if (t->data_.size() - t->pos_ >= kMaxBuffered) {
    t->paused_ = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  t->data_.append(data, n);
  t->bodyStarted_ = true;
  t->lastActivity_ = Clock::now();
  return n;
}

std::size_t Transfer::OnHeader(char*, std::size_t size, std::size_t count, void* self) {
  // Only refreshes the activity time, so a head that arrives slowly does not trip the receive
  // timer.
  static_cast<Transfer*>(self)->lastActivity_ = Clock::now();
  return size * count;
}

int Transfer::OnProgress(void* self, std::int64_t, std::int64_t, std::int64_t, std::int64_t uploaded) {
  Transfer* t = static_cast<Transfer*>(self);
  // A non-zero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK.
  if (Thread::CurrentIsAbandoned()) return 1;
  // Upload progress counts as activity, so a long request body does not time out before the server
  // answers.
  if (uploaded != t->uploaded_) {
    t->uploaded_ = uploaded;
    t->lastActivity_ = Clock::now();
  }
  return 0;
}

}  // namespace plat::net
