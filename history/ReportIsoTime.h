// A moment as ISO 8601 local time with its UTC offset, as scripts read it:
// 2026-12-13T04:30:00+08:00. Empty when the calendar cannot hold it.
#pragma once

#include <cstdint>
#include <string>

std::string IsoTime(std::int64_t t);
