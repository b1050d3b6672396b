// The music library: XM modules played through the mixer's music hook.
// A song handle is 0 when none. The audio callback shares only atomics with the
// game thread.
#pragma once

#include <cstdint>

using SongHandle = std::uintptr_t;

// Loads an XM module (game file name, e.g. "sound\1.xm"); 0 when it cannot be loaded.
SongHandle SongLoadFromFile(const char* file);
// Starts playing the song from its beginning (stops any other song).
void SongPlay(SongHandle song);
// Stops the song if it plays and frees it.
void SongFree(SongHandle song);
// The loudness of every song, 0 to 100 percent of the module's own; only what
// is heard changes, never the song's pace or its order.
void SongSetVolume(int percent);
// The order (pattern position) being played; back to 0 when the song wraps.
int SongGetOrder(SongHandle song);
