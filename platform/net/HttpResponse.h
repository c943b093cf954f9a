// Reading an HTTP/1.x response from a byte stream: the status line and
// headers, then the body in whichever framing the headers announce (chunked,
// a declared length, or up to the close of the connection).
//
// Memory stays bounded whatever the server sends: one fixed receive buffer,
// a head of at most kMaxHead bytes, the body handed out piece by piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat::http {

// Receives up to `size` bytes: > 0 read, 0 the peer closed, -1 failure.
using ReceiveFn = std::function<long(char* buffer, std::size_t size)>;

class ResponseReader {
 public:
  static constexpr std::size_t kMaxHead = 64 * 1024;
  static constexpr std::size_t kMaxHeaders = 100;

  explicit ResponseReader(ReceiveFn receive) : receive_(std::move(receive)) {}

  // Reads the status line and the headers, skipping interim 1xx responses.
  // False when the stream fails or closes first, or the head is malformed or
  // too large. `bodyless` is for responses that never carry a body (a reply
  // to HEAD).
  bool ReadHead(bool bodyless = false);

  int Status() const { return status_; }
  // The first header of that name (ignoring case), or null.
  const std::string* Header(std::string_view name) const;

  // Body bytes into buffer: > 0 bytes given, 0 the body is complete, -1 the
  // body broke off (a reset, a close before the declared length or the last
  // chunk, a malformed chunk) - the bytes given so far are not the whole body.
  long ReadBody(char* buffer, std::size_t size);

 private:
  enum class Framing { None, Length, Chunked, UntilClose };
  enum class Line { Ok, Closed, Failed };

  Line ReadLine(std::string& line, std::size_t limit);
  bool Fill();  // more bytes into the buffer; false on close or failure
  bool ParseStatusLine(const std::string& line);
  bool ParseHeaders();
  bool ChooseFraming(bool bodyless);
  long ReadChunkSize();

  ReceiveFn receive_;
  std::vector<char> buf_ = std::vector<char>(16 * 1024);
  std::size_t pos_ = 0, end_ = 0;
  bool closed_ = false, failed_ = false;
  std::size_t headBytes_ = 0;

  int status_ = 0;
  std::vector<std::pair<std::string, std::string>> headers_;
  Framing framing_ = Framing::None;
  std::uint64_t left_ = 0;  // of the declared length or the current chunk
  bool inChunk_ = false, afterChunk_ = false, done_ = false, broken_ = false;
};

}  // namespace plat::http
