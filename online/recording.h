// The compact recording of a run: what the run started from (the random seed,
// the language, the settings and the high-score table) and, frame by frame,
// only what changed: the step of the engine clock, key presses and releases,
// pointer moves, clicks, the window events the game answered (a minimised
// level pauses, the close button asks to quit), the arrival of a score
// upload's outcome and the start of a new copy of the program (a display
// switch, a hide from full screen, a page opened from full screen: the new
// copy carries the recording on from the files its old copy left). The game
// keeps one in memory for its whole run and sends it with a new high score; the
// headless runner plays it (--demo) and the score server replays it to check
// the score. Free of the engine and the game, so the server can link it.
//
// On the wire and on disk: "GVRC" and a zlib stream of the body. The body:
// a version byte, the seed (4 bytes, little-endian), the language byte, the
// 20 settings bytes, the 160 table bytes, the frame count (varint), then per
// frame a varint of (zigzag(clock step - previous step) << 1 | has events) and,
// with events, their count (varint) and each event as its kind byte and its
// operands. Nothing may follow the last frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace recording {

inline constexpr std::string_view kMagic = "GVRC";
inline constexpr std::uint8_t kVersion = 1;

struct Header {
  std::uint32_t seed = 0;
  std::uint8_t language = 0;  // 0 Russian, 1 English
  std::array<std::uint8_t, 20> settings{};
  std::array<std::uint8_t, 160> records{};
};

enum class EventKind : std::uint8_t {
  Press = 1,    // a: scan code 1..255
  Release = 2,  // a: scan code 1..255
  Move = 3,     // a, b: the pointer in window pixels
  Click = 4,    // the left button
  Upload = 5,   // a: the outcome of a score upload the game took up this frame (1 sent, 2 failed)
  Window = 6,   // a: a window event the game answered this frame (kWindowEvent*)
  // The program relaunched itself after the previous frame: this frame is the
  // new copy's first. a: the new copy's random seed (its bits; four bytes on
  // the wire). Only as a frame's first event, never in the first frame. The
  // new copy's clock starts again from 0, as the recording's own start does.
  Relaunch = 7,
};

// The window events, in the order the engine names them.
inline constexpr std::int32_t kWindowEventClose = 0;
inline constexpr std::int32_t kWindowEventMinimize = 1;
inline constexpr std::int32_t kWindowEventMaximize = 2;
inline constexpr std::int32_t kWindowEventCaptionDoubleClick = 3;
inline constexpr std::int32_t kWindowEventActivate = 4;
// More window events than this in one frame are not kept: no player makes them.
inline constexpr std::size_t kMaxWindowEventsPerFrame = 32;

struct Event {
  EventKind kind = EventKind::Press;
  std::int32_t a = 0, b = 0;
};

struct Frame {
  std::int64_t clockStep = 0;  // microseconds since the previous frame's clock
  std::vector<Event> events;
};

// Bounds a reader of outside bytes holds to; the defaults suit the score server.
struct Limits {
  std::size_t maxCompressed = 4u << 20;   // bytes on the wire
  std::size_t maxBody = 32u << 20;        // bytes once inflated
  std::int64_t maxFrames = 6 * 3600 * 60; // six hours at 60 frames a second
};

inline constexpr std::size_t kMaxEventsPerFrame = 3 * 255 + 3 + kMaxWindowEventsPerFrame + 1;
inline constexpr std::int64_t kMaxClockStep = 3600LL * 1000000;  // an hour in one frame
inline constexpr std::int32_t kMaxPointer = 100000;

// Builds a recording frame by frame; cheap enough for every frame of a game.
class Writer {
 public:
  void Start(const Header& header);
  void AddFrame(std::int64_t clockStep, const std::vector<Event>& events);
  std::int64_t Frames() const { return frames_; }
  bool Started() const { return started_; }
  // The compressed recording of the frames so far ("GVRC" and the zlib stream).
  std::vector<std::uint8_t> Finish() const;
  // The uncompressed body of the frames so far.
  std::vector<std::uint8_t> Body() const;
  // Remembers the end of the frames so far; FinishAtMark gives the recording
  // that ends there (empty before any mark).
  void Mark();
  std::vector<std::uint8_t> FinishAtMark() const;

 private:
  std::vector<std::uint8_t> BodyOf(std::int64_t frames, std::size_t frameBytes) const;

  bool started_ = false;
  Header header_;
  std::int64_t frames_ = 0;
  std::int64_t lastStep_ = 0;
  std::vector<std::uint8_t> frameBytes_;
  bool marked_ = false;
  std::int64_t markFrames_ = 0;
  std::size_t markBytes_ = 0;
};

// Reads a compressed recording: false with a reason when it is not one, is
// damaged, or breaks a limit. `onFrame` gets each frame in order (it may stop
// the reading by returning false, which is no error).
bool Read(std::string_view bytes, const Limits& limits, Header& header, std::int64_t& frames,
          const std::function<bool(const Frame&)>& onFrame, std::string& error);

// Every frame of a recording kept flat for its replay: per frame its clock
// step and where its events start in one array of all the events (no
// allocation per frame: a half-hour game holds 108,000 of them).
class FrameList {
 public:
  void Reserve(std::size_t frames);
  void Add(const Frame& frame);
  std::size_t Size() const { return steps_.size(); }
  std::int64_t ClockStep(std::size_t i) const { return steps_[i]; }
  std::span<const Event> Events(std::size_t i) const {
    return {events_.data() + firstEvent_[i], firstEvent_[i + 1] - firstEvent_[i]};
  }
  // Whether frame i is the first of a new copy of the program.
  bool StartsNewCopy(std::size_t i) const {
    return firstEvent_[i + 1] > firstEvent_[i] && events_[firstEvent_[i]].kind == EventKind::Relaunch;
  }
  // Whether any frame is.
  bool HasNewCopy() const { return newCopies_ > 0; }

 private:
  std::vector<std::int64_t> steps_;
  std::vector<std::size_t> firstEvent_{0};  // one more than the frames
  std::vector<Event> events_;
  std::size_t newCopies_ = 0;
};

// Read, keeping every frame in `frames` (none when it fails).
bool ReadAll(std::string_view bytes, const Limits& limits, Header& header, FrameList& frames, std::string& error);

// Whether the bytes start as a compressed recording does.
bool LooksLikeRecording(std::string_view bytes);

// zlib, with a bound on what inflating may produce.
std::vector<std::uint8_t> Compress(const std::vector<std::uint8_t>& raw);
bool Inflate(std::string_view compressed, std::size_t maxOut, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace recording
