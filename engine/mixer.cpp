/*
 * Forwards each engine mixer call straight to SDL_mixer. The device opens as 16-bit stereo with
 * 1024-sample buffers, effects load from WAV files and play on channels, and the music hook fills
 * each output buffer. MixerClose takes the hook away before it closes the device.
 */
#include "engine/mixer.h"

#include <SDL_mixer.h>

namespace gv {

bool MixerOpen(int rate, std::string& error) {
  if (Mix_OpenAudioDevice(rate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
    error = Mix_GetError();
    return false;
  }
  Mix_AllocateChannels(32);
  return true;
}

void MixerClose() {
  Mix_HookMusic(nullptr, nullptr);
  Mix_CloseAudio();
}

Mix_Chunk* MixerLoad(const std::string& path) { return Mix_LoadWAV(path.c_str()); }

void MixerFree(Mix_Chunk* chunk) { Mix_FreeChunk(chunk); }

void MixerHalt(int channel) { Mix_HaltChannel(channel); }

bool MixerHolds(int channel, const Mix_Chunk* chunk) { return Mix_GetChunk(channel) == chunk; }

bool MixerPlays(int channel, const Mix_Chunk* chunk) {
  return Mix_Playing(channel) && Mix_GetChunk(channel) == chunk;
}

int MixerPlay(int channel, Mix_Chunk* chunk, int loops, int volume) {
  channel = Mix_PlayChannel(channel, chunk, loops);
  // A failed play returns -1 and leaves every channel's volume as it was.
  if (channel >= 0) Mix_Volume(channel, volume);
  return channel;
}

void MixerHookMusic(MixerMusicHook hook) { Mix_HookMusic(hook, nullptr); }

}  // namespace gv
