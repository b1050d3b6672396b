// The score server's address, a setting of its own: "data\online.ini" holds a
// line "server=http://host:port". The game writes the default on its first
// start and reads the file at every start.
#pragma once

#include <string>

inline constexpr const char* kOnlineSettingsFile = "data\\online.ini";

// The address in use (no trailing "/"); the default until the file is read.
extern std::string ScoreServer;

// Reads the setting into ScoreServer, writing the file with the default when it
// is missing. A file without a good server line gives one line on stderr and
// the default (the file is then left as it is).
void LoadOnlineSettings();

// The address a "server=" value names, or "" when it is not one: "http://" or
// "https://", a host of letters, digits, "." and "-" (or an IPv6 literal in
// brackets) and an optional port 1..65535; one trailing "/" is dropped.
std::string ParseServerAddress(const std::string& value);

// The online table page on the current server.
std::string ScoreTableUrl();
