// Shared pieces of the online tests: a private device root and registry,
// and helpers for device files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/fs/DeviceFs.h"
#include "platform/net/Internet.h"
#include "platform/registry/Registry.h"

namespace onlinetest {

inline std::u16string W(const std::string& s) { return std::u16string(s.begin(), s.end()); }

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
