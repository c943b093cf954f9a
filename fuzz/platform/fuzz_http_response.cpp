// The HTTP response reader on arbitrary server bytes, delivered in pieces
// whose sizes come from the input itself.
#include <cstddef>
#include <cstdint>

#include "platform/net/HttpResponse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t step = 1 + data[0] % 64;
  std::size_t pos = 1;
  plat::http::ResponseReader reader([&](char* buffer, std::size_t room) -> long {
    if (pos >= size) return 0;
    std::size_t n = room < step ? room : step;
    if (n > size - pos) n = size - pos;
    for (std::size_t i = 0; i < n; ++i) buffer[i] = static_cast<char>(data[pos + i]);
    pos += n;
    return static_cast<long>(n);
  });
  if (!reader.ReadHead()) return 0;
  char body[97];
  while (reader.ReadBody(body, sizeof body) > 0) {
  }
  return 0;
}
