// Named character references of HTML 4.01 plus apos.
#pragma once

#include <string_view>

// The character a reference name stands for ("amp" -> '&'); 0 when unknown.
char16_t LookupXmlEntity(std::u16string_view name);
