#include "server/verify.h"

#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/demo.h"
#include "app/launch.h"
#include "app/mainform.h"
#include "app/shell.h"
#include "core/globals.h"
#include "core/texts.h"
#include "data/data_dir.h"
#include "data/settings.h"
#include "engine/host.h"
#include "menus/menus.h"
#include "online/upload.h"
#include "platform/platform.h"
#include "world/game.h"

namespace verify {

namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

Verdict Refuse(Verdict verdict, std::string reason) {
  verdict.verified = false;
  verdict.reason = std::move(reason);
  return verdict;
}

// Where the replayed game stands, against the claim; empty when it matches.
std::string Compare(const Claim& claim) {
  if (GameState != gsSendScoreConfirm) {
    return "the replay ends in game state " + std::to_string(GameState) + ", not at the question to send the score";
  }
  if (Game->Score != claim.score) return "the replay scores " + std::to_string(Game->Score);
  if (claim.level != 0 && Game->Level != claim.level) return "the replay ends on level " + std::to_string(Game->Level);
  if (RecordEntry->EntryName != claim.name) return "the replay's record has another name";
  if (Settings.country.str() != claim.country) return "the replay's record has another country";
  if (NewRecordPlace < 1 || NewRecordPlace > 10) return "the replay entered no record";
  const TRecordEntry& entry = Records.entries[static_cast<std::size_t>(NewRecordPlace - 1)];
  if (entry.name.str() != claim.name || entry.score != claim.score) {
    return "the replay's high-score table does not hold the score";
  }
  return "";
}

}  // namespace

Verdict VerifyRecording(std::string_view bytes, const Claim& claim, const Limits& limits, const std::string& gameDir) {
  Verdict verdict;
  // The whole recording is read and checked before a single frame runs.
  recording::Header header;
  recording::FrameList frames;
  std::string error;
  if (!recording::ReadAll(bytes, limits.recording, header, frames, error)) return Refuse(verdict, error);
  if (claim.score < 0 || claim.score > 99'999'999) return Refuse(verdict, "the claimed score is out of range");

  // A data folder of the replay's own: the run starts from no saved game and
  // its record entry writes nowhere that matters.
  const std::string dataDir = PlatformMakeTempFolder("grimvale-verify-");
  if (dataDir.empty()) return Refuse(verdict, "cannot make a data folder");
  const std::string previousDataDir = DataDir();
  SetDataDir(dataDir);

  const double cpuStart = CpuSeconds();
  HostOptions options;
  options.gameDir = gameDir;
  options.headless = true;
  options.followSongs = false;
  options.playback = true;  // the recorded player's pages open nowhere
  const DemoHeader demo = DemoHeaderOf(header, static_cast<std::int64_t>(frames.Size()));
  bool ended = false;
  // A new copy of the program reads the run's starting files again.
  if (frames.HasNewCopy() && !WriteReplayStartFiles(demo)) {
    error = "cannot write the replay's settings";
    ended = true;
  }
  if (!ended) StartReplay(demo, options);

  std::int64_t clock = 0;
  bool newCopyStarted = false;  // StartRecordedRelaunch started the frame's new copy
  for (std::size_t i = 0; i < frames.Size() && !ended; ++i) {
    // The processor time is read every 256 frames: cheap against a frame.
    if ((verdict.frames & 255) == 0 && CpuSeconds() - cpuStart > limits.cpuSeconds) {
      error = "the replay ran out of processor time at frame " + std::to_string(verdict.frames);
      ended = true;
      break;
    }
    if (frames.StartsNewCopy(i) && !newCopyStarted) {
      error = "the recording starts a new copy of the program at frame " + std::to_string(i + 1) +
              ", where the program asked for none";
      ended = true;
      break;
    }
    newCopyStarted = false;
    ApplyRecordedFrame(frames, i, clock);
    ++verdict.frames;
    if (!HostRunFrame()) {
      // The program ended, or asked for a new copy of itself: the recording
      // goes on only in a new copy that starts with its next frame. One that
      // ends there was sent from the question in the new copy (the recording
      // is cut where the question began): the game stands as it was.
      if (HostTakeRelaunchRequest()) {
        if (i + 1 == frames.Size()) break;
        if (StartRecordedRelaunch(frames, i + 1, options, clock)) {
          newCopyStarted = true;
          continue;
        }
      }
      error = "the replayed program ended at frame " + std::to_string(verdict.frames);
      ended = true;
      break;
    }
  }
  verdict.score = Game->Score;
  verdict.level = Game->Level;
  if (!ended) error = Compare(claim);
  verdict.verified = error.empty();
  verdict.reason = error;

  UploadThread->SetReplay(false);
  ForgetRunForRelaunch();
  HostShutdown();
  SetDataDir(previousDataDir);
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);
  return verdict;
}

}  // namespace verify
