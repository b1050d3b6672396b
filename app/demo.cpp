#include "app/demo.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>

#include "app/launch.h"
#include "app/mainform.h"
#include "app/shell.h"
#include "core/globals.h"
#include "data/settings.h"
#include "engine/host.h"
#include "engine/observe.h"
#include "hero/hero.h"
#include "online/upload.h"
#include "world/game.h"
#include "platform/platform.h"

namespace {

constexpr char kHex[] = "0123456789abcdef";

template <std::size_t N>
std::string ToHex(const std::array<std::uint8_t, N>& bytes) {
  std::string out;
  for (std::uint8_t b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

template <std::size_t N>
bool FromHex(const std::string& text, std::array<std::uint8_t, N>& bytes) {
  if (text.size() != 2 * N) return false;
  for (std::size_t i = 0; i < N; ++i) {
    const int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return true;
}

// The pointer as the game reads it, in window pixels: in a window from the
// system pointer over the window's outer rectangle (outside it the game sees
// no pointer, and neither will the playback), in full screen the engine's.
void GamePointer(int& x, int& y) {
  if (Settings.windowMode != 0) {
    int px = 0, py = 0;
    const HostRect window = HostWindowRect();
    if (HostSystemPointer(px, py) && window.width > 0 && window.height > 0) {
      x = static_cast<int>(std::lround(static_cast<double>(px - window.left) * 800 / window.width));
      y = static_cast<int>(std::lround(static_cast<double>(py - window.top) * 600 / window.height));
      return;
    }
  }
  x = static_cast<int>(std::lround(iMouseX() * 800));
  y = static_cast<int>(std::lround(iMouseY() * 600));
}

}  // namespace

std::string DemoStateCheck() {
  std::string check = std::to_string(GameState) + " " + std::to_string(Game->Level) + " " + std::to_string(Game->Score);
  if (const THero* hero = Game->Hero.get()) {
    check += " " + std::to_string(hero->X) + " " + std::to_string(hero->Y) + " " + std::to_string(hero->Life);
  } else {
    check += " -";
  }
  return check;
}

bool ReadDemoHeader(const std::string& path, DemoHeader& header, std::string& error) {
  std::ifstream in(PathFromUtf8(path), std::ios::binary);
  if (!in) {
    error = "cannot read demo " + path;
    return false;
  }
  header = DemoHeader{};
  bool haveVersion = false, haveSeed = false, haveSettings = false, haveRecords = false;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    // A demo that passed through a Windows editor reads the same.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++lineNo;
    if (line.rfind("#demo ", 0) != 0) continue;
    std::istringstream words(line.substr(6));
    std::string key, value;
    words >> key >> value;
    bool ok = true;
    if (key == "version") {
      ok = value == "1";
      haveVersion = ok;
    } else if (key == "seed") {
      char* end = nullptr;
      const unsigned long long seed = std::strtoull(value.c_str(), &end, 10);
      ok = !value.empty() && *end == '\0' && seed <= 0xFFFFFFFFull;
      header.seed = static_cast<std::uint32_t>(seed);
      haveSeed = ok;
    } else if (key == "lang") {
      ok = ParseLanguage(value, header.language);
    } else if (key == "settings") {
      ok = haveSettings = FromHex(value, header.settings);
    } else if (key == "records") {
      ok = haveRecords = FromHex(value, header.records);
    } else if (key == "frames") {
      char* end = nullptr;
      header.frames = std::strtol(value.c_str(), &end, 10);
      ok = !value.empty() && *end == '\0' && header.frames >= 0;
    }
    if (!ok) {
      error = path + ":" + std::to_string(lineNo) + ": damaged demo header line";
      return false;
    }
  }
  if (!haveVersion || !haveSeed || !haveSettings || !haveRecords) {
    error = path + ": not a demo (its header is missing)";
    return false;
  }
  return true;
}

DemoRecorder::~DemoRecorder() { Finish(); }

bool DemoRecorder::Start(const std::string& path, std::uint32_t seed, Language language) {
  Finish();
  // Binary: the same bytes, with plain line ends, on every system.
  file_ = PlatformOpenFile(path, "wb");
  if (!file_) return false;
  frame_ = 0;
  lastClock_ = HostFrameClockMicros();
  input_.Reset();
  std::fprintf(file_,
               "# Grimvale demo: play it back with grimvale-headless --demo FILE.\n"
               "#demo version 1\n#demo seed %u\n#demo lang %s\n#demo settings %s\n#demo records %s\n",
               static_cast<unsigned>(seed), LanguageName(language), ToHex(EncodeSettings(Settings)).c_str(),
               ToHex(EncodeRecords(Records)).c_str());
  std::fflush(file_);
  return true;
}

void DemoRecorder::Frame(std::uint8_t uploadOutcome) {
  if (!file_) return;
  ++frame_;
  const std::int64_t clock = HostFrameClockMicros();
  std::fprintf(file_, "%ld clock %lld\n", frame_, static_cast<long long>(clock - lastClock_));
  lastClock_ = clock;
  std::fprintf(file_, "%ld check %s\n", frame_, DemoStateCheck().c_str());
  for (const recording::Event& e : input_.Read(uploadOutcome)) {
    switch (e.kind) {
      case recording::EventKind::Press: std::fprintf(file_, "%ld press %d\n", frame_, e.a); break;
      case recording::EventKind::Release: std::fprintf(file_, "%ld release %d\n", frame_, e.a); break;
      case recording::EventKind::Move: std::fprintf(file_, "%ld move %d %d\n", frame_, e.a, e.b); break;
      case recording::EventKind::Click: std::fprintf(file_, "%ld click\n", frame_); break;
      case recording::EventKind::Upload: std::fprintf(file_, "%ld upload %d\n", frame_, e.a); break;
      case recording::EventKind::Window:
        std::fprintf(file_, "%ld window %s\n", frame_, WindowEventName(static_cast<HostWindowEvent>(e.a)));
        break;
      case recording::EventKind::Relaunch:
        // Never read from the input: a text demo ends with its program.
        break;
    }
  }
  // Kept on disk frame by frame: a run that ends abruptly still plays back.
  std::fflush(file_);
}

void FrameInputReader::Reset() {
  down_.fill(false);
  pointerX_ = pointerY_ = -100000;
}

std::vector<recording::Event> FrameInputReader::Read(std::uint8_t uploadOutcome) {
  using recording::Event;
  using recording::EventKind;
  std::vector<Event> events;
  // Keys: what the engine holds now against the last frame, as presses and
  // releases that give back the same clicks and held keys.
  for (int code = 1; code < 256; ++code) {
    const bool click = iKeyClick(code), down = iKeyDown(code);
    if (click) {
      if (down_[code]) events.push_back({EventKind::Release, code, 0});
      events.push_back({EventKind::Press, code, 0});
      if (!down) events.push_back({EventKind::Release, code, 0});
    } else if (down != down_[code]) {
      events.push_back({down ? EventKind::Press : EventKind::Release, code, 0});
    }
    down_[code] = down;
  }
  int x = 0, y = 0;
  GamePointer(x, y);
  if (x != pointerX_ || y != pointerY_) {
    events.push_back({EventKind::Move, x, y});
    pointerX_ = x;
    pointerY_ = y;
  }
  if (iMouseButtonClick(0)) events.push_back({EventKind::Click, 0, 0});
  // The window events the game answered, before the upload: a replay hands
  // them to the game in the same frame.
  const std::vector<HostWindowEvent> window = EngineWindowEventsOfFrame();
  for (std::size_t i = 0; i < window.size() && i < recording::kMaxWindowEventsPerFrame; ++i) {
    events.push_back({EventKind::Window, static_cast<std::int32_t>(window[i]), 0});
  }
  if (uploadOutcome != 0) events.push_back({EventKind::Upload, uploadOutcome, 0});
  return events;
}

void RunRecorder::Start(std::uint32_t seed, Language language) {
  recording::Header header;
  header.seed = seed;
  header.language = language == Language::English ? 1 : 0;
  header.settings = EncodeSettings(Settings);
  header.records = EncodeRecords(Records);
  writer_.Start(header);
  input_.Reset();
  lastClock_ = HostFrameClockMicros();
}

bool RunRecorder::Resume(std::string_view bytes, std::uint32_t seed) {
  writer_ = recording::Writer{};
  recording::Header header;
  recording::FrameList frames;
  std::string error;
  if (!recording::ReadAll(bytes, recording::Limits{}, header, frames, error) || frames.Size() == 0) return false;
  writer_.Start(header);
  std::vector<recording::Event> events;
  for (std::size_t i = 0; i < frames.Size(); ++i) {
    const auto e = frames.Events(i);
    events.assign(e.begin(), e.end());
    writer_.AddFrame(frames.ClockStep(i), events);
  }
  Relaunched(seed);
  return true;
}

void RunRecorder::Relaunched(std::uint32_t seed) {
  if (!writer_.Started()) return;
  newCopy_ = true;
  newCopySeed_ = seed;
  // The new copy's engine holds no key and no pointer yet.
  input_.Reset();
  lastClock_ = HostFrameClockMicros();
}

void RunRecorder::Frame(std::uint8_t uploadOutcome) {
  if (!writer_.Started()) return;
  // A run longer than any checker replays is of no use to it: it stops here.
  if (writer_.Frames() >= recording::Limits{}.maxFrames) {
    Stop();
    return;
  }
  if (GameState == gsSendScoreConfirm) writer_.Mark();
  const std::int64_t clock = HostFrameClockMicros();
  std::vector<recording::Event> events = input_.Read(uploadOutcome);
  if (newCopy_) {
    events.insert(events.begin(), {recording::EventKind::Relaunch, static_cast<std::int32_t>(newCopySeed_), 0});
    newCopy_ = false;
  }
  writer_.AddFrame(clock - lastClock_, events);
  lastClock_ = clock;
}

DemoHeader DemoHeaderOf(const recording::Header& header, std::int64_t frames) {
  DemoHeader demo;
  demo.seed = header.seed;
  demo.language = header.language == 1 ? Language::English : Language::Russian;
  demo.settings = header.settings;
  demo.records = header.records;
  demo.frames = static_cast<long>(frames);
  return demo;
}

void DemoRecorder::Finish() {
  if (!file_) return;
  std::fprintf(file_, "#demo frames %ld\n", frame_);
  std::fclose(file_);
  file_ = nullptr;
}

bool LoadRecording(const std::string& path, DemoHeader& header, recording::FrameList& frames, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read recording " + path;
    return false;
  }
  // Read up to one byte past the limit, so a larger file is refused as such.
  recording::Limits limits;
  std::string bytes;
  char chunk[65536];
  while (bytes.size() <= limits.maxCompressed && in.read(chunk, sizeof chunk).gcount() > 0) {
    bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  if (bytes.size() > limits.maxCompressed + 1) bytes.resize(limits.maxCompressed + 1);
  recording::Header head;
  if (!recording::ReadAll(bytes, limits, head, frames, error)) {
    error = path + ": " + error;
    return false;
  }
  header = DemoHeaderOf(head, static_cast<std::int64_t>(frames.Size()));
  return true;
}

namespace {
// The program's start for a replay, as a new process makes it: nothing of an
// earlier run kept, the host set up, the form created on the player's files.
void StartProgramForReplay(const HostOptions& options) {
  ForgetRunForRelaunch();
  HostInit(options);
  MainForm->FormCreate();
  InstallGamepadContext();
}
}  // namespace

void StartReplay(const DemoHeader& header, const HostOptions& options) {
  SetLanguage(header.language);
  StartProgramForReplay(options);
  Settings = DecodeSettings(header.settings);
  Records = DecodeRecords(header.records);
  RandomSeed(header.seed);
  UploadThread->SetReplay(true);
}

// A recording keeps the engine's own numbering of the window events.
static_assert(static_cast<int>(HostWindowEvent::Close) == recording::kWindowEventClose);
static_assert(static_cast<int>(HostWindowEvent::Minimize) == recording::kWindowEventMinimize);
static_assert(static_cast<int>(HostWindowEvent::Maximize) == recording::kWindowEventMaximize);
static_assert(static_cast<int>(HostWindowEvent::CaptionDoubleClick) == recording::kWindowEventCaptionDoubleClick);
static_assert(static_cast<int>(HostWindowEvent::Activate) == recording::kWindowEventActivate);

namespace {
constexpr std::pair<HostWindowEvent, const char*> kWindowEventNames[] = {
    {HostWindowEvent::Close, "close"},     {HostWindowEvent::Minimize, "minimize"},
    {HostWindowEvent::Maximize, "maximize"}, {HostWindowEvent::CaptionDoubleClick, "caption"},
    {HostWindowEvent::Activate, "activate"},
};
}  // namespace

const char* WindowEventName(HostWindowEvent event) {
  for (const auto& [e, name] : kWindowEventNames) {
    if (e == event) return name;
  }
  return "?";
}

bool WindowEventFromName(const std::string& name, HostWindowEvent& event) {
  for (const auto& [e, n] : kWindowEventNames) {
    if (name == n) {
      event = e;
      return true;
    }
  }
  return false;
}

bool StartRecordedRelaunch(const recording::FrameList& frames, std::size_t next, const HostOptions& options,
                           std::int64_t& clockMicros) {
  if (next >= frames.Size() || !frames.StartsNewCopy(next)) return false;
  // As a new process starts: the program's start seeds the generator (with
  // the recorded copy's seed) and reads the files the old copy left (its
  // restart record, level snapshot and settings), and the level it restores
  // draws from that seed.
  RandomSetClockSeed(static_cast<std::uint32_t>(frames.Events(next).front().a));
  StartProgramForReplay(options);
  UploadThread->SetReplay(true);
  clockMicros = 0;
  return true;
}

bool WriteReplayStartFiles(const DemoHeader& header) {
  return WriteSettings(DecodeSettings(header.settings)) && WriteRecords(DecodeRecords(header.records));
}

void ApplyRecordedFrame(std::int64_t clockStep, std::span<const recording::Event> events, std::int64_t& clockMicros) {
  for (const recording::Event& e : events) {
    switch (e.kind) {
      case recording::EventKind::Press: EngineKeyPress(e.a); break;
      case recording::EventKind::Release: EngineKeyRelease(e.a); break;
      case recording::EventKind::Move: EngineMouseMove(e.a, e.b); break;
      case recording::EventKind::Click: EngineMouseClick(0); break;
      case recording::EventKind::Upload: UploadThread->InjectResult(static_cast<UploadOutcome>(e.a)); break;
      case recording::EventKind::Window: EngineWindowEvent(static_cast<HostWindowEvent>(e.a)); break;
      // The replayer started the new copy before this frame (StartRecordedRelaunch).
      case recording::EventKind::Relaunch: break;
    }
  }
  clockMicros += clockStep;
  EngineSetFrameClock(clockMicros);
}
