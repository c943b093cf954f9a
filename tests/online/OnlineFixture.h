// Shared pieces of the online tests: a private device root and registry,
// and helpers for device files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sys/socket.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/fs/DeviceFs.h"
#include "platform/net/Internet.h"
#include "platform/registry/Registry.h"
#include "tests/platform/net/LoopbackServer.h"

namespace onlinetest {

inline std::u16string W(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Answers with `raw`, then watches the connection until the client closes
// it and raises `clientClosed`: tells whether the client still held its
// handles at some moment.
inline testnet::LoopbackServer::Handler ReplyThenWatchClose(std::string raw,
                                                             std::shared_ptr<std::atomic<bool>> clientClosed) {
  return [raw, clientClosed](int fd, const testnet::Request&, const std::atomic<bool>& stopping) {
    testnet::SendText(fd, raw);
    char c;
    while (!stopping) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 10) > 0 && ::recv(fd, &c, 1, 0) <= 0) break;
    }
    *clientClosed = true;
  };
}

class DeviceRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/bytrove-online-XXXXXX";
    root_ = ::mkdtemp(pattern);
    plat::SetDeviceRootForTest(root_);
    plat::ResetRegistryForTest();
    ::unsetenv("http_proxy");
    plat::SetInternetDefaultTimeouts(2000, 2000);
    plat::CreateDirectory(u"\\d");
  }
  void TearDown() override {
    ::unsetenv("http_proxy");
    plat::SetInternetDefaultTimeouts(0, 0);
    plat::ResetRegistryForTest();
    plat::SetDeviceRootForTest("");
    std::filesystem::remove_all(root_);
  }

  static std::string ReadDeviceFile(std::u16string_view path) {
    auto file = plat::File::Open(path, "rb");
    if (!file) return "<missing>";
    std::string text(static_cast<std::size_t>(file->Length()), '\0');
    text.resize(file->Read(text.data(), text.size()));
    return text;
  }
  static void WriteDeviceFile(std::u16string_view path, const std::string& text) {
    auto file = plat::File::Open(path, "wb");
    ASSERT_TRUE(file);
    ASSERT_EQ(file->Write(text.data(), text.size()), text.size());
  }

  std::string root_;
};

}  // namespace onlinetest
