// XM songs through libxmp, mixed into the SDL audio output by the mixer's
// music hook. The audio callback and the game thread share only atomics: the
// song being played is handed over through an atomic pointer, the order it is
// playing comes back through an atomic integer, and a busy flag lets the game
// thread wait until the callback has left a song it took out of the hook.
#include <xmp.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/internal.h"
#include "engine/music.h"
#include "platform/platform.h"

namespace gv {
namespace {

// A quiet song's ticks from its start, the same for every play of the same
// file: its length in output samples and the order after it. Played once per
// process and then only read, so a song that restarts at every wrap (as the
// music watch has it) costs no player time after its first pass.
struct Timeline {
  std::vector<std::pair<std::uint32_t, std::int32_t>> ticks;
  bool stopped = false;  // the player stopped after the last tick
};
// Beyond this many ticks (about an hour of music) a song plays on its own.
constexpr std::size_t kMaxTimelineTicks = 200'000;

// A song file by its contents: the ticks of its plays, and its modules that
// no song holds now. A song loaded again (the music watch reloads a track at
// every wrap, every game loads one) takes such a module instead of decoding
// the file again.
struct SongFile {
  std::shared_ptr<Timeline> timeline = std::make_shared<Timeline>();
  std::vector<xmp_context> idle;
  // The quiet player that plays the timeline further, kept where it ended.
  xmp_context scout = nullptr;
  bool scoutStopped = false;
};
constexpr std::size_t kIdleModulesPerFile = 2;

void FreeModule(xmp_context context) {
  xmp_release_module(context);
  xmp_free_context(context);
}

// The song files met in this process; their modules are freed at its end.
struct SongFileTable {
  std::unordered_map<std::string, SongFile> files;
  ~SongFileTable() {
    for (auto& [bytes, file] : files) {
      for (xmp_context context : file.idle) FreeModule(context);
      if (file.scout) {
        xmp_end_player(file.scout);
        FreeModule(file.scout);
      }
    }
  }
};

std::unordered_map<std::string, SongFile>& SongFiles() {
  static SongFileTable table;
  return table.files;
}

struct Song {
  SongFile* file = nullptr;
  const std::string* fileBytes = nullptr;  // the key of `file`
  xmp_context context = nullptr;
  bool started = false;
  std::atomic<int> order{0};
  // Without a mixer nobody hears the song: the player runs at a low rate in
  // mono, and the position is counted in samples of the output rate the real
  // player would mix at, so the order changes on the same frame as there.
  bool quiet = false;
  std::uint64_t asked = 0;    // output samples the frames have asked for
  std::uint64_t covered = 0;  // output samples the ticks played so far fill
  std::shared_ptr<Timeline> fileTimeline;  // of the song's file
  std::shared_ptr<Timeline> timeline;      // the one this play follows, if any
  std::size_t tick = 0;                // the next tick of the timeline
  std::size_t played = 0;              // ticks the song's own player has played
};



// The lowest rate the player takes: cheapest to mix, same ticks and orders.
constexpr int kQuietRate = 4000;

std::atomic<Song*> gPlaying{nullptr};
std::atomic<bool> gCallbackBusy{false};
int gRate = 44100;
bool gHooked = false;

// Handles are numbers, never reused, so a stale handle can never reach a newer song.
std::map<SongHandle, std::unique_ptr<Song>>& LiveSongs() {
  static std::map<SongHandle, std::unique_ptr<Song>> songs;
  return songs;
}
SongHandle gNextSong = 1;

Song* FromHandle(SongHandle handle) {
  auto it = LiveSongs().find(handle);
  return it == LiveSongs().end() ? nullptr : it->second.get();
}

void Release(Song* song) {
  if (song->started) xmp_end_player(song->context);
  song->started = false;
  if (song->file->idle.size() < kIdleModulesPerFile) {
    song->file->idle.push_back(song->context);
  } else {
    FreeModule(song->context);
  }
  song->context = nullptr;
}

std::atomic<int> gVolume{100};

void Render(Song* song, void* buffer, int bytes) {
  xmp_play_buffer(song->context, buffer, bytes, 0);  // 0: loop for ever
  xmp_frame_info info;
  xmp_get_frame_info(song->context, &info);
  song->order.store(info.pos, std::memory_order_release);
}

// Output samples one tick fills at the output rate: the player's own tick
// length (2.5 / bpm seconds for XM, truncated to whole samples, at least 8).
std::uint64_t TickSamples(int bpm) {
  if (bpm <= 0) return 8;
  constexpr double kTimeFactor = 10.0, kTickRate = 250.0;
  const int samples = static_cast<int>(gRate * kTimeFactor * kTickRate / bpm / 1000);
  return static_cast<std::uint64_t>(std::max(samples, 8));
}

// The quiet song's ticks up to the frames asked for: the order after them is
// the one a real output of `asked` samples would report.
void StartQuiet(xmp_context context) {
  if (xmp_start_player(context, kQuietRate, XMP_FORMAT_MONO) != 0) return;
  // The cheapest mixing, and muted voices skip most of it: the ticks and
  // orders stay the same.
  xmp_set_player(context, XMP_PLAYER_INTERP, XMP_INTERP_NEAREST);
  for (int channel = 0; channel < XMP_MAX_CHANNELS; ++channel) xmp_channel_mute(context, channel, 1);
}

// The next tick of the file's timeline, played by its scout; false once the
// player has stopped.
bool ExtendTimeline(const std::string& bytes, SongFile& file) {
  if (file.scoutStopped) return false;
  if (!file.scout) {
    file.scout = xmp_create_context();
    if (!file.scout || xmp_load_module_from_memory(file.scout, bytes.data(), static_cast<long>(bytes.size())) != 0) {
      if (file.scout) xmp_free_context(file.scout);
      file.scout = nullptr;
      file.scoutStopped = true;
      return false;
    }
    StartQuiet(file.scout);
  }
  if (xmp_play_frame(file.scout) != 0) {
    file.scoutStopped = true;
    return false;
  }
  xmp_frame_info info;
  xmp_get_frame_info(file.scout, &info);
  file.timeline->ticks.emplace_back(static_cast<std::uint32_t>(TickSamples(info.bpm)), info.pos);
  return true;
}

void AdvanceQuiet(Song* song, int samples) {
  song->asked += static_cast<std::uint64_t>(samples);
  xmp_frame_info info;
  while (song->covered < song->asked) {
    Timeline* timeline = song->timeline.get();
    if (timeline && song->tick == timeline->ticks.size() && timeline->ticks.size() < kMaxTimelineTicks) {
      if (!ExtendTimeline(*song->fileBytes, *song->file)) timeline->stopped = true;
    }
    if (timeline && song->tick < timeline->ticks.size()) {
      const auto [length, pos] = timeline->ticks[song->tick++];
      song->covered += length;
      song->order.store(pos, std::memory_order_release);
      continue;
    }
    if (timeline && timeline->stopped) {
      song->covered = song->asked;  // the player has stopped: nothing moves any more
      break;
    }
    // Past the timeline's room (an hour of one song): the song's own player
    // catches up once, then plays on by itself.
    song->timeline.reset();
    bool stopped = false;
    while (song->played < song->tick && !stopped) {
      stopped = xmp_play_frame(song->context) != 0;
      ++song->played;
    }
    if (!stopped) {
      stopped = xmp_play_frame(song->context) != 0;
      ++song->played;
    }
    if (stopped) {
      song->covered = song->asked;
      break;
    }
    xmp_get_frame_info(song->context, &info);
    ++song->tick;
    song->covered += TickSamples(info.bpm);
    song->order.store(info.pos, std::memory_order_release);
  }
}

void MixerHook(void*, std::uint8_t* stream, int length) {
  // Busy is raised before the song is read: a game thread that cleared the
  // pointer and then sees busy low knows the callback cannot hold the song.
  gCallbackBusy.store(true, std::memory_order_seq_cst);
  Song* song = gPlaying.load(std::memory_order_seq_cst);
  if (song) {
    Render(song, stream, length);
    const int volume = gVolume.load(std::memory_order_relaxed);
    if (volume < 100) {
      auto* samples = reinterpret_cast<std::int16_t*>(stream);
      for (int i = 0; i < length / 2; ++i) samples[i] = static_cast<std::int16_t>(samples[i] * volume / 100);
    }
  } else {
    std::memset(stream, 0, static_cast<std::size_t>(length));
  }
  gCallbackBusy.store(false, std::memory_order_seq_cst);
}

// Takes whatever plays out of the hook; afterwards the callback cannot be
// inside any song.
void Detach() {
  gPlaying.store(nullptr, std::memory_order_seq_cst);
  while (gCallbackBusy.load(std::memory_order_seq_cst)) SDL_Delay(1);
}

}  // namespace

void MusicAttachMixer(int rate) {
  gRate = rate;
  MixerHookMusic(MixerHook);
  gHooked = true;
}

void MusicAdvanceFrame(double seconds) {
  Song* song = gPlaying.load(std::memory_order_acquire);
  if (!song) return;
  const int frames = static_cast<int>(gRate * seconds + 0.5);
  if (song->quiet) {
    AdvanceQuiet(song, frames);
    return;
  }
  static std::vector<std::int16_t> scratch;
  scratch.resize(static_cast<std::size_t>(frames) * 2);
  Render(song, scratch.data(), frames * 4);
}

void MusicStop() {
  Detach();
  if (gHooked) MixerHookMusic(nullptr);
  gHooked = false;
}

void MusicFreeAll() {
  Detach();
  for (auto& entry : LiveSongs()) Release(entry.second.get());
  LiveSongs().clear();
}

}  // namespace gv

using namespace gv;

SongHandle SongLoadFromFile(const char* file) {
  if (!file) return 0;
  const std::string path = HostResolvePath(file);
  std::string bytes;
  if (std::FILE* in = PlatformOpenFile(path, "rb")) {
    if (std::fseek(in, 0, SEEK_END) == 0) {
      const long size = std::ftell(in);
      if (size > 0 && std::fseek(in, 0, SEEK_SET) == 0) {
        bytes.resize(static_cast<std::size_t>(size));
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
      }
    }
    std::fclose(in);
  }
  auto found = SongFiles().find(bytes);
  xmp_context context = nullptr;
  if (found != SongFiles().end() && !found->second.idle.empty()) {
    context = found->second.idle.back();
    found->second.idle.pop_back();
  } else {
    context = xmp_create_context();
    if (!context) return 0;
    if (bytes.empty() || xmp_load_module_from_memory(context, bytes.data(), static_cast<long>(bytes.size())) != 0) {
      xmp_free_context(context);
      WarnOnce("song:" + path, "grimvale: cannot load song " + path);
      return 0;
    }
    if (found == SongFiles().end()) found = SongFiles().emplace(std::move(bytes), SongFile{}).first;
  }
  auto song = std::make_unique<Song>();
  song->context = context;
  song->file = &found->second;
  song->fileBytes = &found->first;
  song->fileTimeline = found->second.timeline;
  const SongHandle handle = gNextSong++;
  LiveSongs().emplace(handle, std::move(song));
  return handle;
}

void SongPlay(SongHandle handle) {
  Song* song = FromHandle(handle);
  if (!song) return;
  Detach();
  if (song->started) xmp_end_player(song->context);
  song->quiet = !gHooked;
  song->asked = song->covered = 0;
  song->tick = song->played = 0;
  song->timeline = song->fileTimeline;
  if (song->quiet) {
    StartQuiet(song->context);
  } else if (xmp_start_player(song->context, gRate, 0) == 0) {
    // A module a quiet song used before gets its voices and interpolation back.
    xmp_set_player(song->context, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
    for (int channel = 0; channel < XMP_MAX_CHANNELS; ++channel) xmp_channel_mute(song->context, channel, 0);
  }
  song->started = xmp_get_player(song->context, XMP_PLAYER_STATE) == XMP_STATE_PLAYING;
  song->order.store(0);
  if (!song->started) return;
  gPlaying.store(song, std::memory_order_seq_cst);
}

void SongFree(SongHandle handle) {
  Song* song = FromHandle(handle);
  if (!song) return;
  if (gPlaying.load(std::memory_order_acquire) == song) Detach();
  Release(song);
  LiveSongs().erase(handle);
}

int SongGetOrder(SongHandle handle) {
  Song* song = FromHandle(handle);
  return song ? song->order.load(std::memory_order_acquire) : 0;
}

void SongSetVolume(int percent) { gVolume.store(std::clamp(percent, 0, 100), std::memory_order_relaxed); }
