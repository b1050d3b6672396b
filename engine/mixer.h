// The engine's one door to SDL_mixer: the sound device, the effects loaded
// and played on its channels, and the hook that feeds it the music.
// engine/mixer.cpp goes through SDL_mixer. A program that never opens a
// sound device (the headless runner, the verifier) links
// engine/mixer_silent.cpp in its place, whose device never opens, and the
// linker then leaves SDL_mixer, and the codecs and sound servers it pulls
// in, out of that program: fewer libraries to load at every start.
#pragma once

#include <cstdint>
#include <string>

struct Mix_Chunk;

namespace gv {

// The loudest a channel plays (SDL_mixer's MIX_MAX_VOLUME).
inline constexpr int kMixerMaxVolume = 128;

// Opens the device at `rate` with 32 channels; false with the reason.
bool MixerOpen(int rate, std::string& error);
// Takes the music hook away and closes the device.
void MixerClose();
// The effect in the WAV file at `path`, or nullptr.
Mix_Chunk* MixerLoad(const std::string& path);
void MixerFree(Mix_Chunk* chunk);
// Stops a channel (-1: every channel).
void MixerHalt(int channel);
// Whether the channel last took `chunk`, and whether it is playing it now.
bool MixerHolds(int channel, const Mix_Chunk* chunk);
bool MixerPlays(int channel, const Mix_Chunk* chunk);
// Plays the effect on the channel (-1: the first free one) `loops` times more
// (-1: until stopped) at `volume`; the channel, or -1.
int MixerPlay(int channel, Mix_Chunk* chunk, int loops, int volume);
// The music's feed: called on the device's thread for each buffer (nullptr: none).
using MixerMusicHook = void (*)(void* user, std::uint8_t* stream, int length);
void MixerHookMusic(MixerMusicHook hook);

}  // namespace gv
