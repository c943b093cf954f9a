#include "platform/net/HttpResponse.h"

#include <algorithm>
#include <cstring>

namespace plat::http {
namespace {

bool IsTokenChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u <= 0x20 || u >= 0x7F) return false;
  return std::strchr("()<>@,;:\\\"/[]?={}", c) == nullptr;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
         });
}

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Decimal digits only, no overflow.
bool ParseLength(std::string_view s, std::uint64_t& value) {
  s = TrimSpaces(s);
  if (s.empty() || s.size() > 18) return false;
  value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}

}  // namespace

bool ResponseReader::Fill() {
  if (closed_ || failed_) return false;
  if (pos_ == end_) pos_ = end_ = 0;
  if (end_ == buf_.size()) {  // compact what is left to the front
    std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  long n = receive_(buf_.data() + end_, buf_.size() - end_);
  if (n > 0) {
    end_ += static_cast<std::size_t>(n);
    return true;
  }
  (n == 0 ? closed_ : failed_) = true;
  return false;
}

ResponseReader::Line ResponseReader::ReadLine(std::string& line, std::size_t limit) {
  line.clear();
  for (;;) {
    const char* start = buf_.data() + pos_;
    const char* nl = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
    std::size_t take = nl ? static_cast<std::size_t>(nl - start) + 1 : end_ - pos_;
    if (line.size() + take > limit) return Line::Failed;
    line.append(start, take);
    pos_ += take;
    if (nl) break;
    if (!Fill()) return failed_ || !line.empty() ? Line::Failed : Line::Closed;
  }
  line.pop_back();  // the LF; a bare LF ends a line as well as CRLF
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return Line::Ok;
}

bool ResponseReader::ParseStatusLine(const std::string& line) {
  // "HTTP/1.x SSS[ reason]"
  if (line.size() < 12 || line.compare(0, 5, "HTTP/") != 0 || line[5] != '1' || line[6] != '.' ||
      line[7] < '0' || line[7] > '9' || line[8] != ' ') {
    return false;
  }
  int status = 0;
  for (int i = 9; i < 12; ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
    status = status * 10 + (line[i] - '0');
  }
  if (line.size() > 12 && line[12] != ' ') return false;
  if (status < 100) return false;
  status_ = status;
  return true;
}

bool ResponseReader::ParseHeaders() {
  headers_.clear();
  std::string line;
  for (;;) {
    if (headBytes_ >= kMaxHead) return false;
    if (ReadLine(line, kMaxHead - headBytes_) != Line::Ok) return false;
    headBytes_ += line.size() + 2;
    if (line.empty()) return true;
    if (line.front() == ' ' || line.front() == '\t') {  // an old-style continuation line
      if (headers_.empty()) return false;
      headers_.back().second += ' ';
      headers_.back().second += TrimSpaces(line);
      continue;
    }
    std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string_view name(line.data(), colon);
    if (!std::all_of(name.begin(), name.end(), IsTokenChar)) return false;
    if (headers_.size() >= kMaxHeaders) return false;
    headers_.emplace_back(std::string(name), std::string(TrimSpaces(std::string_view(line).substr(colon + 1))));
  }
}

bool ResponseReader::ChooseFraming(bool bodyless) {
  if (bodyless || status_ == 204 || status_ == 304) {
    framing_ = Framing::None;
    done_ = true;
    return true;
  }
  if (const std::string* te = Header("Transfer-Encoding")) {
    // Chunked when it is the last coding; any other coding runs to the close.
    std::string_view v = TrimSpaces(*te);
    std::size_t comma = v.rfind(',');
    std::string_view last = TrimSpaces(comma == std::string_view::npos ? v : v.substr(comma + 1));
    framing_ = EqualsNoCase(last, "chunked") ? Framing::Chunked : Framing::UntilClose;
    return true;
  }
  bool have = false;
  for (const auto& [name, value] : headers_) {
    if (!EqualsNoCase(name, "Content-Length")) continue;
    std::uint64_t length = 0;
    if (!ParseLength(value, length)) return false;
    if (have && length != left_) return false;  // two lengths that disagree
    have = true;
    left_ = length;
  }
  framing_ = have ? Framing::Length : Framing::UntilClose;
  done_ = have && left_ == 0;
  return true;
}

bool ResponseReader::ReadHead(bool bodyless) {
  std::string line;
  for (;;) {
    // Tolerate empty lines before the status line, within the head limit.
    do {
      if (headBytes_ >= kMaxHead || ReadLine(line, kMaxHead - headBytes_) != Line::Ok) return false;
      headBytes_ += line.size() + 2;
    } while (line.empty());
    if (!ParseStatusLine(line) || !ParseHeaders()) return false;
    if (status_ >= 200) break;
  }
  return ChooseFraming(bodyless);
}

const std::string* ResponseReader::Header(std::string_view name) const {
  for (const auto& [n, v] : headers_) {
    if (EqualsNoCase(n, name)) return &v;
  }
  return nullptr;
}

long ResponseReader::ReadChunkSize() {
  std::string line;
  if (ReadLine(line, 1024) != Line::Ok) return -1;
  std::string_view v = TrimSpaces(std::string_view(line).substr(0, line.find(';')));
  if (v.empty() || v.size() > 15) return -1;
  std::uint64_t size = 0;
  for (char c : v) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return -1;
    size = size * 16 + static_cast<std::uint64_t>(d);
  }
  left_ = size;
  return 0;
}

long ResponseReader::ReadBody(char* buffer, std::size_t size) {
  if (broken_) return -1;
  if (done_ || size == 0) return 0;
  if (framing_ == Framing::Chunked && !inChunk_) {
    if (afterChunk_) {  // the CRLF that ends the previous chunk's data
      std::string line;
      if (ReadLine(line, 2) != Line::Ok || !line.empty()) return broken_ = true, -1;
      afterChunk_ = false;
    }
    if (ReadChunkSize() < 0) return broken_ = true, -1;
    if (left_ == 0) {
      // The last chunk: skip the trailer up to its empty line.
      std::string line;
      std::size_t trailer = 0;
      do {
        if (ReadLine(line, 8192) != Line::Ok || (trailer += line.size() + 2) > kMaxHead) {
          return broken_ = true, -1;
        }
      } while (!line.empty());
      done_ = true;
      return 0;
    }
    inChunk_ = true;
  }
  if (pos_ == end_ && !Fill()) {
    if (framing_ == Framing::UntilClose && closed_) return done_ = true, 0;
    return broken_ = true, -1;
  }
  std::size_t take = std::min(size, end_ - pos_);
  if (framing_ != Framing::UntilClose) take = static_cast<std::size_t>(std::min<std::uint64_t>(take, left_));
  std::memcpy(buffer, buf_.data() + pos_, take);
  pos_ += take;
  if (framing_ == Framing::UntilClose) return static_cast<long>(take);
  left_ -= take;
  if (left_ == 0) {
    if (framing_ == Framing::Length) {
      done_ = true;
    } else {
      inChunk_ = false;
      afterChunk_ = true;
    }
  }
  return static_cast<long>(take);
}

}  // namespace plat::http
