// The headless runner's JSON picture of the running game.
#pragma once

#include <string>

// The whole dump as text (stable key order, two-space indentation).
std::string StateDumpJson(long frame);
// Writes it to a file; false when the file cannot be written.
bool WriteStateDump(const std::string& path, long frame);
