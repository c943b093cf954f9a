// What the Connection Manager says of one connection right now, without
// waiting for the monitor's next pass.
#pragma once

// True when the connection (name compared ignoring case) is connected.
bool IsConnectionUp(const char16_t* name);
