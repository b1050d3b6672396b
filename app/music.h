// Music tracks (XM modules) and the watch that restarts a track when it wraps.
#pragma once

#include <cstdint>

extern std::uintptr_t MusicSong;  // the loaded song, 0 when none
extern int LastSongOrder;

// Once per frame: restarts the right track when the song has wrapped to order 0.
void MusicWatch();
