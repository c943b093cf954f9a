// Throughput of the response reader over an in-memory stream: a 1 MB body
// read in the download worker's 1024-byte pieces, sized and chunked.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/net/HttpResponse.h"

namespace {

// The body is 1 << 20 = 1048576 bytes of 'x', and Content-Length carries that count, so the reader
// should stop exactly at the end of the string.
std::string Sized() {
  std::string body(1 << 20, 'x');
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// There are 256 chunks of hex size 1000, which is 4096 bytes each, so the body is the same 1048576
// bytes as Sized; the zero-size chunk closes it.
std::string Chunked() {
  std::string out = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (int i = 0; i < 256; ++i) out += "1000\r\n" + std::string(4096, 'x') + "\r\n";
  return out + "0\r\n\r\n";
}

void Read(benchmark::State& state, const std::string& raw) {
  for (auto _ : state) {
    std::size_t pos = 0;
    // The callback hands out the raw response in pieces no larger than the reader asks for. It
    // returns 0 once pos reaches the end, which is how end of stream shows.
    plat::http::ResponseReader reader([&](char* buffer, std::size_t size) -> long {
      std::size_t n = std::min(size, raw.size() - pos);
      raw.copy(buffer, n, pos);
      pos += n;
      return static_cast<long>(n);
    });
    reader.ReadHead();
    char piece[1024];
    long n;
    std::size_t total = 0;
    while ((n = reader.ReadBody(piece, sizeof piece)) > 0) total += static_cast<std::size_t>(n);
    benchmark::DoNotOptimize(total);
  }
  // The byte count covers the whole response, headers and chunk framing included, because it uses
  // raw.size().
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(raw.size()));
}

void BM_SizedBody(benchmark::State& state) { Read(state, Sized()); }
void BM_ChunkedBody(benchmark::State& state) { Read(state, Chunked()); }
BENCHMARK(BM_SizedBody);
BENCHMARK(BM_ChunkedBody);

}  // namespace

BENCHMARK_MAIN();
