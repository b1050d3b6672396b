// The compact recording of a run: what is written reads back frame for frame,
// a recording cut at the send question ends there, and damaged or oversized
// bytes are refused with a reason instead of read as some other run.
#include "online/recording.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/demo.h"
#include "platform/platform.h"

namespace {

using recording::Event;
using recording::EventKind;
using recording::Frame;

std::string AsText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

recording::Header SomeHeader() {
  recording::Header header;
  header.seed = 0xDEADBEEF;
  header.language = 1;
  for (std::size_t i = 0; i < header.settings.size(); ++i) header.settings[i] = static_cast<std::uint8_t>(i * 7);
  for (std::size_t i = 0; i < header.records.size(); ++i) header.records[i] = static_cast<std::uint8_t>(255 - i);
  return header;
}

std::vector<Frame> SomeFrames() {
  return {
      {7395037, {}},
      {16667, {{EventKind::Move, 400, 300}, {EventKind::Press, 28}}},
      {16650, {{EventKind::Release, 28}, {EventKind::Release, 205}, {EventKind::Press, 205}}},
      {0, {}},
      {33400, {{EventKind::Click}, {EventKind::Move, -5, 612}, {EventKind::Upload, 2}}},
      {16667, {{EventKind::Press, 255}, {EventKind::Upload, 1}}},
      // A new copy of the program goes on, with a seed whose top bit is set.
      {16667, {{EventKind::Relaunch, static_cast<std::int32_t>(0xDEADBEEFu)}, {EventKind::Move, 10, 20}}},
      {16667, {{EventKind::Relaunch, 7}}},
  };
}

bool ReadAll(std::string_view bytes, recording::Header& header, std::vector<Frame>& frames, std::string& error,
             const recording::Limits& limits = {}) {
  std::int64_t count = 0;
  frames.clear();
  const bool ok = recording::Read(bytes, limits, header, count,
                                  [&](const Frame& f) {
                                    frames.push_back(f);
                                    return true;
                                  },
                                  error);
  if (ok) {
    EXPECT_EQ(count, static_cast<std::int64_t>(frames.size()));
  }
  return ok;
}

// A flat list's frames as separate ones, to compare.
std::vector<Frame> Unflatten(const recording::FrameList& list) {
  std::vector<Frame> frames;
  for (std::size_t i = 0; i < list.Size(); ++i) {
    const auto events = list.Events(i);
    frames.push_back({list.ClockStep(i), std::vector<Event>(events.begin(), events.end())});
  }
  return frames;
}

void ExpectSameFrames(const std::vector<Frame>& got, const std::vector<Frame>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    EXPECT_EQ(got[i].clockStep, want[i].clockStep);
    ASSERT_EQ(got[i].events.size(), want[i].events.size());
    for (std::size_t k = 0; k < want[i].events.size(); ++k) {
      EXPECT_EQ(got[i].events[k].kind, want[i].events[k].kind);
      EXPECT_EQ(got[i].events[k].a, want[i].events[k].a);
      EXPECT_EQ(got[i].events[k].b, want[i].events[k].b);
    }
  }
}

TEST(RecordingTest, ReadsBackWhatWasWritten) {
  recording::Writer writer;
  writer.Start(SomeHeader());
  for (const Frame& f : SomeFrames()) writer.AddFrame(f.clockStep, f.events);
  const std::string bytes = AsText(writer.Finish());
  ASSERT_TRUE(recording::LooksLikeRecording(bytes));

  recording::Header header;
  std::vector<Frame> frames;
  std::string error;
  ASSERT_TRUE(ReadAll(bytes, header, frames, error)) << error;
  EXPECT_EQ(header.seed, 0xDEADBEEFu);
  EXPECT_EQ(header.language, 1);
  EXPECT_EQ(header.settings, SomeHeader().settings);
  EXPECT_EQ(header.records, SomeHeader().records);
  ExpectSameFrames(frames, SomeFrames());

  // Kept flat for a replay: the same frames, each with its own events.
  recording::FrameList list;
  recording::Header flatHeader;
  ASSERT_TRUE(recording::ReadAll(bytes, {}, flatHeader, list, error)) << error;
  EXPECT_EQ(flatHeader.seed, header.seed);
  ExpectSameFrames(Unflatten(list), SomeFrames());
  EXPECT_FALSE(list.StartsNewCopy(0));
  EXPECT_TRUE(list.StartsNewCopy(6));
  EXPECT_TRUE(list.StartsNewCopy(7));
  EXPECT_TRUE(list.HasNewCopy());
  // A recording damaged after its first frames keeps none of them.
  std::vector<std::uint8_t> body = writer.Body();
  body.push_back(0);  // a byte after the last frame
  EXPECT_FALSE(recording::ReadAll(AsText(recording::Compress(body)), {}, flatHeader, list, error));
  EXPECT_EQ(list.Size(), 0u);
}

// The runner and --watch read recording files whole, up to the size a
// server takes and not a byte further.
TEST(RecordingTest, RecordingFilesLoadWholeAndOversizedOnesAreRefused) {
  const std::filesystem::path dir = PathFromUtf8(PlatformMakeTempFolder("grimvale-recording-"));
  ASSERT_FALSE(dir.empty());
  recording::Writer writer;
  writer.Start(SomeHeader());
  for (const Frame& f : SomeFrames()) writer.AddFrame(f.clockStep, f.events);
  const std::string good = AsText(writer.Finish());
  const std::string goodPath = (dir / "good.rec").string(), hugePath = (dir / "huge.rec").string();
  std::ofstream(goodPath, std::ios::binary) << good;
  // A valid start, then a tail that takes it one byte past the limit.
  std::ofstream(hugePath, std::ios::binary)
      << good << std::string(recording::Limits{}.maxCompressed + 1 - good.size(), 'x');

  DemoHeader header;
  recording::FrameList frames;
  std::string error;
  ASSERT_TRUE(LoadRecording(goodPath, header, frames, error)) << error;
  EXPECT_EQ(header.seed, SomeHeader().seed);
  EXPECT_EQ(header.language, Language::English);
  EXPECT_EQ(header.frames, static_cast<long>(SomeFrames().size()));
  ExpectSameFrames(Unflatten(frames), SomeFrames());

  EXPECT_FALSE(LoadRecording(hugePath, header, frames, error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
  EXPECT_FALSE(LoadRecording((dir / "missing.rec").string(), header, frames, error));
  EXPECT_FALSE(error.empty());
  std::filesystem::remove_all(dir);
}

TEST(RecordingTest, TheMarkEndsTheRecordingWhereItWasSet) {
  recording::Writer writer;
  writer.Start(SomeHeader());
  EXPECT_TRUE(writer.FinishAtMark().empty()) << "no mark, no recording";
  const std::vector<Frame> all = SomeFrames();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (i == 3) writer.Mark();
    writer.AddFrame(all[i].clockStep, all[i].events);
  }
  recording::Header header;
  std::vector<Frame> frames;
  std::string error;
  ASSERT_TRUE(ReadAll(AsText(writer.FinishAtMark()), header, frames, error)) << error;
  ExpectSameFrames(frames, std::vector<Frame>(all.begin(), all.begin() + 3));
  // The frames after the mark are still kept for the whole recording.
  ASSERT_TRUE(ReadAll(AsText(writer.Finish()), header, frames, error)) << error;
  EXPECT_EQ(frames.size(), all.size());
}

TEST(RecordingTest, AnHourOfSteadyPlayIsSmall) {
  // Frame steps that wander by a few microseconds and a key now and then, as
  // a real game's do: the frames cost about a byte each before compression.
  recording::Writer writer;
  writer.Start(SomeHeader());
  std::uint32_t noise = 12345;
  for (int i = 0; i < 60 * 60 * 60; ++i) {
    noise = noise * 1103515245u + 12345u;
    std::vector<Event> events;
    if (i % 90 == 0) events.push_back({EventKind::Press, 205});
    if (i % 90 == 45) events.push_back({EventKind::Release, 205});
    writer.AddFrame(16660 + static_cast<int>((noise >> 16) % 15), events);
  }
  EXPECT_LT(writer.Finish().size(), 400u * 1024);
}

// Every damaged recording is refused with a reason, never read as another run.
TEST(RecordingTest, RefusesDamagedRecordings) {
  recording::Writer writer;
  writer.Start(SomeHeader());
  for (const Frame& f : SomeFrames()) writer.AddFrame(f.clockStep, f.events);
  const std::vector<std::uint8_t> body = writer.Body();
  const std::string good = AsText(writer.Finish());
  auto pack = [](std::vector<std::uint8_t> raw) { return AsText(recording::Compress(raw)); };
  auto edited = [&](std::size_t at, std::uint8_t value) {
    std::vector<std::uint8_t> raw = body;
    raw.at(at) = value;
    return pack(raw);
  };
  auto writtenBody = [](const std::vector<Frame>& frames) {
    recording::Writer w;
    w.Start(SomeHeader());
    for (const Frame& f : frames) w.AddFrame(f.clockStep, f.events);
    return w.Body();
  };
  auto withFrames = [&](const std::vector<Frame>& frames) { return pack(writtenBody(frames)); };
  // Header: version 1, seed 4, language 1, settings 20, records 160, count.
  const std::size_t kCountAt = 1 + 4 + 1 + 20 + 160;
  std::vector<std::uint8_t> trailing = body;
  trailing.push_back(0);
  std::vector<std::uint8_t> cut = body;
  cut.resize(body.size() - 2);
  std::string bomb;
  {
    std::vector<std::uint8_t> zeros(2u << 20, 0);
    bomb = pack(zeros);
  }
  struct Case {
    const char* name;
    std::string bytes;
    recording::Limits limits;
  };
  recording::Limits fewFrames;
  fewFrames.maxFrames = 5;
  recording::Limits small;
  small.maxCompressed = good.size() - 1;
  recording::Limits tightBody;
  tightBody.maxBody = 1u << 20;
  const Case cases[] = {
      {"empty", "", {}},
      {"random bytes", "GVRC\x01\x02\x03 not zlib at all", {}},
      {"another magic", "GVRX" + good.substr(4), {}},
      {"compressed stream cut short", good.substr(0, good.size() - 3), {}},
      {"frames cut off the body", pack(cut), {}},
      {"bytes after the last frame", pack(trailing), {}},
      {"unknown version", edited(0, 2), {}},
      {"unknown language", edited(5, 2), {}},
      {"more frames counted than held", edited(kCountAt, 7), {}},
      {"an event of no kind", edited(body.size() - 5, 9), {}},  // the last frame's Relaunch
      {"too many frames for the limit", good, fewFrames},
      {"larger than the limit", good, small},
      {"inflates beyond the limit", bomb, tightBody},
      // A new copy starts with its first frame, and the program's own first
      // frame is no new copy's.
      {"a new copy after other events of its frame",
       withFrames({{16667, {}}, {16667, {{EventKind::Press, 28}, {EventKind::Relaunch, 1}}}}), {}},
      {"a new copy in the first frame", withFrames({{16667, {{EventKind::Relaunch, 1}}}}), {}},
      {"a new copy's seed cut short", [&] {
         std::vector<std::uint8_t> raw = writtenBody({{16667, {}}, {16667, {{EventKind::Relaunch, 1}}}});
         raw.resize(raw.size() - 1);
         return pack(raw);
       }(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recording::Header header;
    std::vector<Frame> frames;
    std::string error;
    EXPECT_FALSE(ReadAll(c.bytes, header, frames, error, c.limits));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
