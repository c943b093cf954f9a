// Loading and saving on device paths.
#include <algorithm>

#include "config/CXmlStore.h"
#include "config/XmlAttr.h"
#include "config/XmlUtf8.h"
#include "platform/base/Format.h"
#include "platform/base/Text.h"
#include "platform/fs/DeviceFs.h"
#include "platform/fs/SafeSave.h"

namespace {

constexpr std::size_t kDeclarationBytes = 100;

// Whether a declaration's encoding names anything but UTF-8: any name whose
// first five characters are not "UTF-8" means the device's ANSI code page.
bool NamesAnsi(std::u16string_view encoding) {
  return !(encoding.size() >= 5 && plat::EqualsNoCase(encoding.substr(0, 5), u"UTF-8"));
}

}  // namespace

// Finds the "<?" ... "?>" declaration in `area` (the start of the text) and
// stands the node cursor on it; true when it has an encoding attribute,
// which goes to `encoding`.
bool CXmlStore::ReadDeclaration(std::u16string_view area, std::u16string& encoding) {
  nodeKind_ = 0;
  const std::size_t open = area.find(u"<?");
  if (open == std::u16string_view::npos) return false;
  const std::size_t close = area.find(u"?>", open + 2);
  if (close == std::u16string_view::npos) return false;
  nodeKind_ = kDeclarationNode;
  nodeOffset_ = static_cast<std::uint32_t>(open);
  nodeLength_ = static_cast<std::uint32_t>(close + 2 - open);
  const char16_t* t = area.data();
  std::size_t pos = static_cast<std::size_t>(xmlscan::NameEnd(t + open + 2, t + close) - t);
  XmlAttrSpan a;
  while (NextXmlAttr(t, pos, close, a)) {
    if (std::u16string_view(t + a.name, a.nameEnd - a.name) != u"encoding") continue;
    encoding.assign(a.hasValue ? std::u16string_view(t + a.value, a.valueEnd - a.value) : std::u16string_view());
    return true;
  }
  return false;
}

bool CXmlStore::UsesAnsiCodePage(std::u16string_view area) {
  std::u16string encoding;
  return ReadDeclaration(area, encoding) && NamesAnsi(encoding);
}

bool CXmlStore::LoadFile(std::u16string_view path) {
  std::unique_ptr<plat::File> file = plat::File::Open(path, "rb");
  if (!file) {
    error_ = plat::LastFileError();
    return false;
  }
  std::string bytes;
  const std::int64_t length = file->Length();
  if (length > 0) {
    bytes.resize(static_cast<std::size_t>(length));
    bytes.resize(file->Read(bytes.data(), bytes.size()));
  }
  // Anything beyond the length seen at open (a file still growing).
  char more[4096];
  for (std::size_t got; (got = file->Read(more, sizeof more)) > 0;) bytes.append(more, got);
  file->Close();
  if (bytes.size() >= 0xFFFFFFFFu) {
    error_ = plat::Format(u"%s%d bytes to %d wide chars", u"", bytes.size(), 0);
    return false;
  }

  std::u16string head(std::min(bytes.size(), kDeclarationBytes), u'\0');
  head.resize(DecodeUtf8ToWide(bytes.data(), head.size(), head.data()));
  if (UsesAnsiCodePage(head)) {
    std::u16string wide;
    plat::AnsiToWide(bytes, wide);
    text_.clear();
    text_.reserve(wide.size() + wide.size() / 50);
    text_ = std::move(wide);
  } else {
    text_.clear();
    text_.reserve(bytes.size() + bytes.size() / 50);
    text_.resize(bytes.size());
    text_.resize(DecodeUtf8ToWide(bytes.data(), bytes.size(), text_.data()));
  }
  Parse();
  // The conversion report stays unless parsing found a problem.
  if (error_.empty()) error_ = plat::Format(u"%s%d bytes to %d wide chars", u"", bytes.size(), text_.size());
  return true;
}

bool CXmlStore::SaveFile(std::u16string_view path) {
  const std::size_t area = std::min<std::size_t>(text_.size(), kDeclarationBytes);
  std::string bytes;
  std::size_t lost = 0;
  if (UsesAnsiCodePage(std::u16string_view(text_).substr(0, area))) {
    if (!plat::WideToAnsi(text_, bytes, &lost)) {
      error_ = plat::Format(u"%d wide chars to %s%d bytes%s", text_.size(), u"", 0, u" (chars lost in conversion!)");
      return false;
    }
  } else {
    bytes = plat::WideToUtf8(text_);
  }
  // Written beside the old file and renamed over it: a full disk or a write
  // error leaves the old file as it was.
  std::u16string failure;
  if (!plat::SaveFileWhole(path, bytes, &failure)) {
    error_ = failure;
    return false;
  }
  error_ = plat::Format(u"%d wide chars to %s%d bytes%s", text_.size(), u"", bytes.size(),
                        lost ? u" (chars lost in conversion!)" : u"");
  return true;
}
