// A score proved by its recording: a game played by the headless runner to a
// new high score and the question whether to send it is recorded as the game
// records itself; grimvale-verify (run the way the score server runs it)
// replays it to the same score, and every forged variant is left unverified
// with its reason. The runner plays the same recording to the same dump.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "data/settings.h"
#include "online/recording.h"
#include "server/verify.h"
#include "tests/e2e/dump_reading.h"
#include "tests/e2e/scored_game.h"

namespace e2etest {
namespace {

namespace fs = std::filesystem;

// The game of the recording: the shared scored game (tests/e2e/scored_game.h).
constexpr long kFrames = kScoredGameFrames;
const std::string kName = "\x89\x96\x93";  // "ЙЦУ" in code page 866

class VerifyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::temp_directory_path() / ("grimvale-verify-" + std::to_string(::getpid())));
    fs::remove_all(*dir_);
    fs::create_directories(*dir_ / "game");
    for (const char* sub : {"data", "sound", "wdata", "en"}) {
      const fs::path from = fs::path(GRIMVALE_GAME_DIR) / sub;
      if (fs::exists(from)) fs::copy(from, *dir_ / "game" / sub, fs::copy_options::recursive);
    }
    // The player's files start as a new player's, whatever a build folder
    // holds: the scripted games' courses depend on them.
    for (const char* file : {"settings.dat", "preferences.ini", "online.ini", "boss.dat"}) {
      fs::remove(*dir_ / "game" / "data" / file);
    }
    // A table any score beats: the game over asks for a name.
    TRecords low = DefaultRecords();
    for (TRecordEntry& e : low.entries) e.score = -1;
    const auto bytes = EncodeRecords(low);
    std::ofstream(*dir_ / "game" / "data" / "records.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::ofstream(*dir_ / "play.txt") << ScoredGameScript();
    std::ofstream(*dir_ / "other.txt") << "20 tap 28\n30 press 205\n";
    ASSERT_EQ(Runner("--seed 5 --frames " + std::to_string(kFrames) + " --script play.txt --save-recording game.rec" +
                     " --dump " + std::to_string(kFrames) + ":end.json"),
              0);
    ASSERT_EQ(Runner("--seed 6 --frames 900 --script other.txt --save-recording other.rec"), 0);
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(*dir_, ec);
    delete dir_;
  }

  static int Runner(const std::string& args) {
    const std::string cmd = "cd \"" + dir_->string() + "\" && \"" + GRIMVALE_GAME_DIR +
                            "/grimvale-headless\" --game-dir game " + args + " >runner.out 2>runner.err";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string Bytes(const std::string& name) { return Slurp(*dir_ / name); }

  static verify::Verdict Verify(const std::string& bytes, const verify::Claim& claim, verify::Limits limits = {}) {
    return verify::RunVerifier(std::string(GRIMVALE_GAME_DIR) + "/grimvale-verify", bytes, claim, limits,
                               std::chrono::seconds(120), (*dir_ / "game").string());
  }

  // The claim the honest game makes, from the runner's dump of its end.
  static verify::Claim Honest() {
    const std::string dump = Bytes("end.json");
    verify::Claim claim;
    claim.name = kName;
    claim.score = IntAfter(dump, "score");
    claim.level = static_cast<std::int32_t>(IntAfter(dump, "level"));
    return claim;
  }

  static std::vector<recording::Frame> Frames(const std::string& bytes, recording::Header& header) {
    std::vector<recording::Frame> frames;
    std::int64_t count = 0;
    std::string error;
    EXPECT_TRUE(recording::Read(bytes, {}, header, count,
                                [&](const recording::Frame& f) {
                                  frames.push_back(f);
                                  return true;
                                },
                                error))
        << error;
    return frames;
  }
  static std::string Encode(const recording::Header& header, const std::vector<recording::Frame>& frames) {
    recording::Writer writer;
    writer.Start(header);
    for (const recording::Frame& f : frames) writer.AddFrame(f.clockStep, f.events);
    const auto bytes = writer.Finish();
    return std::string(bytes.begin(), bytes.end());
  }

  static fs::path* dir_;
};

fs::path* VerifyTest::dir_ = nullptr;

TEST_F(VerifyTest, TheHonestRecordingVerifiesAndThePlaybackReachesTheSameEnd) {
  const std::string dump = Bytes("end.json");
  ASSERT_EQ(IntAfter(dump, "GameState"), 22) << "the scripted game must end at the send question";
  ASSERT_GT(IntAfter(dump, "score"), 0);
  const verify::Verdict verdict = Verify(Bytes("game.rec"), Honest());
  EXPECT_TRUE(verdict.verified) << verdict.reason;
  EXPECT_EQ(verdict.score, Honest().score);
  EXPECT_EQ(verdict.frames, kFrames);
  // The runner plays the recording (the page's .demo) to the same dump.
  ASSERT_EQ(Runner("--demo game.rec --dump " + std::to_string(kFrames) + ":replayed.json"), 0) << Bytes("runner.err");
  EXPECT_EQ(Bytes("replayed.json"), dump);
}

TEST_F(VerifyTest, ForgedRecordingsAndClaimsStayUnverified) {
  const std::string honest = Bytes("game.rec");
  recording::Header header;
  const std::vector<recording::Frame> frames = Frames(honest, header);
  ASSERT_EQ(static_cast<long>(frames.size()), kFrames);

  std::vector<recording::Frame> cut(frames.begin(), frames.end() - 120);
  std::vector<recording::Frame> yes = frames;  // the player said yes: the recording goes past the question
  yes.push_back({16667, {{recording::EventKind::Press, 28}}});
  yes.push_back({16667, {{recording::EventKind::Release, 28}}});
  std::vector<recording::Frame> changed = frames;  // another key in the last frames
  for (std::size_t i = frames.size() - 100; i < frames.size(); i += 10) {
    changed[i].events.push_back({recording::EventKind::Press, 1});
    changed[i + 1].events.push_back({recording::EventKind::Release, 1});
  }
  recording::Header otherSeed = header;
  otherSeed.seed += 1;
  std::vector<recording::Frame> endless(2000, recording::Frame{16667, {}});
  verify::Limits fewFrames;
  fewFrames.recording.maxFrames = 1000;
  verify::Limits smallBytes;
  smallBytes.recording.maxCompressed = honest.size() - 1;
  verify::Limits littleTime;
  littleTime.cpuSeconds = 0.01;

  verify::Claim more = Honest();
  more.score += 1;
  verify::Claim typed = Honest();
  typed.score = 99'999'999;
  verify::Claim otherName = Honest();
  otherName.name = "\x89\x96";
  verify::Claim otherLevel = Honest();
  otherLevel.level += 1;
  verify::Claim otherCountry = Honest();
  otherCountry.country = "ZZ";

  struct Case {
    const char* name;
    std::string bytes;
    verify::Claim claim;
    verify::Limits limits;
  };
  const Case cases[] = {
      {"score edited", honest, more, {}},
      {"a typed score", honest, typed, {}},
      {"another name", honest, otherName, {}},
      {"another level", honest, otherLevel, {}},
      {"another country", honest, otherCountry, {}},
      {"frames cut", Encode(header, cut), Honest(), {}},
      {"frames after the question", Encode(header, yes), Honest(), {}},
      {"inputs changed in the last frames", Encode(header, changed), Honest(), {}},
      {"another seed", Encode(otherSeed, frames), Honest(), {}},
      {"another game's recording", Bytes("other.rec"), Honest(), {}},
      {"endless", Encode(header, endless), Honest(), fewFrames},
      {"oversized", honest, Honest(), smallBytes},
      {"out of processor time", honest, Honest(), littleTime},
      {"random bytes", "GVRC\x78\x9c not a stream at all", Honest(), {}},
      {"no recording", "", Honest(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const verify::Verdict verdict = Verify(c.bytes, c.claim, c.limits);
    EXPECT_FALSE(verdict.verified);
    EXPECT_FALSE(verdict.reason.empty());
  }
}

// The window events the game answers change its course: the close button in
// the menu asks whether to quit, a level minimised pauses. A recording keeps
// them, so its replay takes the same course; without them it would go on
// playing where the player had paused.
TEST_F(VerifyTest, TheWindowEventsTheGameAnsweredAreReplayed) {
  std::ofstream(*dir_ / "window.txt") << "10 window close\n30 tap 1\n50 tap 28\n70 press 205\n150 window minimize\n"
                                         "200 window activate\n230 release 205\n";
  const std::string dumps = " --dump 20:w20.json --dump 160:w160.json --dump 260:w260.json";
  ASSERT_EQ(Runner("--seed 9 --frames 260 --script window.txt --save-recording window.rec" + dumps), 0);
  EXPECT_EQ(IntAfter(Bytes("w20.json"), "GameState"), 9) << "the close button asks whether to quit";
  EXPECT_EQ(IntAfter(Bytes("w160.json"), "GameState"), 12) << "a minimised level pauses";
  const std::string recorded20 = Bytes("w20.json"), recorded160 = Bytes("w160.json"), recorded260 = Bytes("w260.json");

  // The recording holds the three window events, each in the frame it came in.
  recording::Header header;
  const std::vector<recording::Frame> frames = Frames(Bytes("window.rec"), header);
  ASSERT_EQ(frames.size(), 260u);
  std::vector<std::pair<std::size_t, std::int32_t>> window;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    for (const recording::Event& e : frames[i].events) {
      if (e.kind == recording::EventKind::Window) window.push_back({i + 1, e.a});
    }
  }
  const std::vector<std::pair<std::size_t, std::int32_t>> expected = {
      {10, recording::kWindowEventClose}, {150, recording::kWindowEventMinimize}, {200, recording::kWindowEventActivate}};
  EXPECT_EQ(window, expected);

  ASSERT_EQ(Runner("--demo window.rec" + dumps), 0) << Bytes("runner.err");
  EXPECT_EQ(Bytes("w20.json"), recorded20);
  EXPECT_EQ(Bytes("w160.json"), recorded160);
  EXPECT_EQ(Bytes("w260.json"), recorded260);
}

// A game the player carried over to new copies of the program: Alt+Enter in
// the level starts a full-screen copy, and after the hero's death the boss key
// there a copy that waits minimised until the player comes back. The recording goes on in each new
// copy, starting with the seed the copy's start drew, so the score still
// proves itself; without that frame, or at the wrong frame, it does not.
TEST_F(VerifyTest, AGameCarriedOverToNewCopiesOfTheProgramVerifies) {
  constexpr long kEntry = 1400, kEnd = kEntry + 80;
  std::ofstream(*dir_ / "carried.txt") << ScoredGameScript(kEntry)
                                       << "1000 press 56\n1001 tap 28\n1003 release 56\n"  // Alt+Enter
                                          "1200 tap 88\n"                                  // the boss key
                                          "1250 window activate\n";
  const long dumpFrames[] = {1030, 1230, 1300, kEnd};
  std::string dumps;
  for (long f : dumpFrames) dumps += " --dump " + std::to_string(f) + ":c" + std::to_string(f) + ".json";
  ASSERT_EQ(Runner("--seed 5 --frames " + std::to_string(kEnd) + " --script carried.txt --save-recording carried.rec" +
                   dumps),
            0)
      << Bytes("runner.err");
  const std::string end = Bytes("c" + std::to_string(kEnd) + ".json");
  ASSERT_EQ(IntAfter(end, "GameState"), 22) << "the carried game must end at the send question";
  ASSERT_GT(IntAfter(end, "score"), 0);
  EXPECT_EQ(IntAfter(Bytes("c1230.json"), "level"), 0) << "the hidden copy waits with no level";
  std::vector<std::string> recorded;
  for (long f : dumpFrames) recorded.push_back(Bytes("c" + std::to_string(f) + ".json"));

  // Two new copies, each starting with the frame after its relaunch.
  recording::Header header;
  const std::vector<recording::Frame> frames = Frames(Bytes("carried.rec"), header);
  ASSERT_EQ(static_cast<long>(frames.size()), kEnd);
  std::vector<std::size_t> newCopies;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (!frames[i].events.empty() && frames[i].events.front().kind == recording::EventKind::Relaunch) {
      newCopies.push_back(i);
    }
  }
  ASSERT_EQ(newCopies.size(), 2u);
  EXPECT_GT(newCopies[0], 1000u);
  EXPECT_LT(newCopies[0], 1030u);
  EXPECT_GT(newCopies[1], 1200u);
  EXPECT_LT(newCopies[1], 1230u);

  verify::Claim claim;
  claim.name = kName;
  claim.score = IntAfter(end, "score");
  claim.level = static_cast<std::int32_t>(IntAfter(end, "level"));
  const verify::Verdict verdict = Verify(Bytes("carried.rec"), claim);
  EXPECT_TRUE(verdict.verified) << verdict.reason;
  EXPECT_EQ(verdict.frames, kEnd);

  // The runner plays it through both new copies to the same dumps, on a game
  // folder that holds nothing of the recorded run.
  fs::remove(*dir_ / "game" / "data" / "settings.dat");
  ASSERT_EQ(Runner("--demo carried.rec" + dumps), 0) << Bytes("runner.err");
  for (std::size_t k = 0; k < std::size(dumpFrames); ++k) {
    EXPECT_EQ(Bytes("c" + std::to_string(dumpFrames[k]) + ".json"), recorded[k]) << "frame " << dumpFrames[k];
  }

  // The new copy's level is restored from its seed: from another one it comes
  // back otherwise (here the hero's death in the lava goes on all the same).
  std::vector<recording::Frame> reseeded = frames;
  reseeded[newCopies[0]].events.front().a += 1;
  {
    const std::string bytes = Encode(header, reseeded);
    std::ofstream(*dir_ / "reseeded.rec", std::ios::binary) << bytes;
  }
  ASSERT_EQ(Runner("--demo reseeded.rec --dump 1030:reseeded.json"), 0) << Bytes("runner.err");
  EXPECT_NE(Bytes("reseeded.json"), recorded[0]);

  // Forged: the first new copy left out (its relaunch has no new copy to go
  // on in), moved a frame later; a new copy where the honest game's program
  // asked for none.
  std::vector<recording::Frame> dropped = frames;
  dropped[newCopies[0]].events.erase(dropped[newCopies[0]].events.begin());
  std::vector<recording::Frame> late = dropped;
  late[newCopies[0] + 1].events.insert(late[newCopies[0] + 1].events.begin(), frames[newCopies[0]].events.front());
  recording::Header honestHeader;
  std::vector<recording::Frame> inserted = Frames(Bytes("game.rec"), honestHeader);
  inserted[500].events.insert(inserted[500].events.begin(), frames[newCopies[0]].events.front());
  struct Case {
    const char* name;
    std::string bytes;
    verify::Claim claim;
  };
  const Case cases[] = {
      {"the new copy left out", Encode(header, dropped), claim},
      {"the new copy a frame late", Encode(header, late), claim},
      {"a new copy the program never asked for", Encode(honestHeader, inserted), Honest()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const verify::Verdict forged = Verify(c.bytes, c.claim);
    EXPECT_FALSE(forged.verified);
    EXPECT_FALSE(forged.reason.empty());
  }
  // The switch left full screen in the folder's settings: the other tests
  // start windowed, as the suite set them up.
  fs::remove(*dir_ / "game" / "data" / "settings.dat");
}

// Alt+Enter at the question whether to send the score: the new copy asks it
// again, and a yes there sends the recording up to where the new copy's
// question began, which is the old copy's last frame. It verifies as the
// game stood at the relaunch.
TEST_F(VerifyTest, AScoreSentFromTheQuestionInANewCopyVerifies) {
  std::ofstream(*dir_ / "question.txt") << ScoredGameScript() << "1400 press 56\n1401 tap 28\n1403 release 56\n";
  ASSERT_EQ(Runner("--seed 5 --frames 1440 --script question.txt --save-recording question.rec --dump 1440:q.json"), 0)
      << Bytes("runner.err");
  EXPECT_EQ(IntAfter(Bytes("q.json"), "GameState"), 22) << "the new copy asks again";
  recording::Header header;
  const std::vector<recording::Frame> frames = Frames(Bytes("question.rec"), header);
  std::size_t newCopy = 0;
  while (newCopy < frames.size() &&
         (frames[newCopy].events.empty() || frames[newCopy].events.front().kind != recording::EventKind::Relaunch)) {
    ++newCopy;
  }
  ASSERT_LT(newCopy, frames.size()) << "the game was not carried over";
  const std::vector<recording::Frame> sent(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(newCopy));
  const verify::Verdict verdict = Verify(Encode(header, sent), Honest());
  EXPECT_TRUE(verdict.verified) << verdict.reason;
  fs::remove(*dir_ / "game" / "data" / "settings.dat");
}

}  // namespace
}  // namespace e2etest
