// What the replaying programs load at their start. The runner and the
// verifier never open a sound device, and the verifier never sends: neither
// links SDL_mixer (with the codecs and sound servers it pulls in) and the
// verifier links no libcurl. Every library a program needs costs each of its
// processes at its start, and the score server starts one verifier per
// recording; a call that slips past the engine's mixer door or the HTTP
// exchange would bring them back without a word from the linker.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The shared libraries the program names as needed (readelf -d).
std::vector<std::string> Needed(const std::string& program) {
  std::vector<std::string> needed;
  const std::string command = "readelf -d \"" + program + "\" 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return needed;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) {
    const std::string text = line;
    const auto open = text.find("Shared library: [");
    if (text.find("(NEEDED)") == std::string::npos || open == std::string::npos) continue;
    const auto from = open + 17;
    needed.push_back(text.substr(from, text.find(']', from) - from));
  }
  pclose(pipe);
  return needed;
}

bool Names(const std::vector<std::string>& needed, const std::string& part) {
  for (const std::string& library : needed) {
    if (library.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST(LinkedLibrariesTest, TheReplayingProgramsLinkNoSoundMixerAndTheVerifierNoNetwork) {
  struct Case {
    const char* program;
    std::vector<std::string> absent, present;
  };
  const Case cases[] = {
      {"grimvale-headless", {"SDL2_mixer"}, {"libSDL2-2.0", "libcurl"}},
      {"grimvale-verify", {"SDL2_mixer", "libcurl"}, {"libSDL2-2.0"}},
      // The game itself plays sound and sends scores: the check sees both where they are.
      {"grimvale", {}, {"SDL2_mixer", "libcurl"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const std::vector<std::string> needed = Needed(std::string(GRIMVALE_GAME_DIR) + "/" + c.program);
    if (needed.empty()) GTEST_SKIP() << "readelf cannot read " << c.program;
    for (const std::string& part : c.absent) EXPECT_FALSE(Names(needed, part)) << part;
    for (const std::string& part : c.present) EXPECT_TRUE(Names(needed, part)) << part;
  }
}

}  // namespace
