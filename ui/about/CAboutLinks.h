// The About pages' links: blue texts that open the browser or the mail
// program when tapped.
#pragma once

#include <string>
#include <string_view>

#include "platform/controls/StaticText.h"

inline constexpr char16_t kWebPrefix[] = u"http://";
inline constexpr char16_t kMailPrefix[] = u"MailTo:";

// A link's colour: blue.
inline constexpr plat::Color kLinkColour = 0xFF0000;

class CAboutLinks {
 public:
  // prefix + text, cut so that the whole fits 100 characters with its
  // terminating zero.
  static std::u16string Target(std::u16string_view prefix, std::u16string_view text);
  // Hands the target to the shell; its failure is not reported.
  static void Open(std::u16string_view prefix, std::u16string_view text);
  // Makes a label of the page a link.
  static void Style(plat::StaticText* label);
};
