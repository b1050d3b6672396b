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
#include <map>
#include <memory>
#include <vector>

#include "engine/internal.h"
#include "engine/music.h"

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

struct Song {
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

// Timelines by the song file's contents.
std::map<std::uint64_t, std::shared_ptr<Timeline>>& Timelines() {
  static std::map<std::uint64_t, std::shared_ptr<Timeline>> timelines;
  return timelines;
}

std::uint64_t ContentKey(const std::vector<char>& bytes) {
  std::uint64_t hash = 1469598103934665603ull;
  for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash ^ (static_cast<std::uint64_t>(bytes.size()) << 40);
}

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
  xmp_release_module(song->context);
  xmp_free_context(song->context);
}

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
void AdvanceQuiet(Song* song, int samples) {
  song->asked += static_cast<std::uint64_t>(samples);
  xmp_frame_info info;
  while (song->covered < song->asked) {
    Timeline* timeline = song->timeline.get();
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
    // Further than any play of this file went: the song's own player first
    // catches up with the timeline, then plays the next tick.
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
      if (timeline) timeline->stopped = true;
      song->covered = song->asked;
      break;
    }
    xmp_get_frame_info(song->context, &info);
    const auto length = static_cast<std::uint32_t>(TickSamples(info.bpm));
    if (timeline && timeline->ticks.size() < kMaxTimelineTicks) {
      timeline->ticks.emplace_back(length, info.pos);
    } else {
      song->timeline.reset();  // past the timeline's room: the song plays on by itself
    }
    ++song->tick;
    song->covered += length;
    song->order.store(info.pos, std::memory_order_release);
  }
}

void MixerHook(void*, Uint8* stream, int length) {
  // Busy is raised before the song is read: a game thread that cleared the
  // pointer and then sees busy low knows the callback cannot hold the song.
  gCallbackBusy.store(true, std::memory_order_seq_cst);
  Song* song = gPlaying.load(std::memory_order_seq_cst);
  if (song) {
    Render(song, stream, length);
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
  Mix_HookMusic(MixerHook, nullptr);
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
  if (gHooked) Mix_HookMusic(nullptr, nullptr);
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
  std::vector<char> bytes;
  if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
    char chunk[65536];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(in);
  }
  xmp_context context = xmp_create_context();
  if (!context) return 0;
  if (bytes.empty() || xmp_load_module_from_memory(context, bytes.data(), static_cast<long>(bytes.size())) != 0) {
    xmp_free_context(context);
    WarnOnce("song:" + path, "grimvale: cannot load song " + path);
    return 0;
  }
  auto song = std::make_unique<Song>();
  song->context = context;
  std::shared_ptr<Timeline>& timeline = Timelines()[ContentKey(bytes)];
  if (!timeline) timeline = std::make_shared<Timeline>();
  song->fileTimeline = timeline;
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
  song->started = xmp_start_player(song->context, song->quiet ? kQuietRate : gRate,
                                   song->quiet ? XMP_FORMAT_MONO : 0) == 0;
  if (song->started && song->quiet) {
    xmp_set_player(song->context, XMP_PLAYER_INTERP, XMP_INTERP_NEAREST);
    // Muted voices skip most of the mixing; the ticks and orders stay the same.
    for (int channel = 0; channel < XMP_MAX_CHANNELS; ++channel) xmp_channel_mute(song->context, channel, 1);
  }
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
