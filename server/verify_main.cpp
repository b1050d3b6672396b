// grimvale-verify: checks one score by its recording (read from standard
// input) and prints one line, "verified F S L" or "unverified F S L reason"
// (F frames replayed, S the score and L the level the replay reached). Exit
// status 0 verified, 1 not, 2 a bad option. The score server runs it once per
// recording (verify::RunVerifier); it can be run by hand on a downloaded one.
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>

#include "server/verify.h"

namespace {

bool FromHex(const std::string& hex, std::string& out) {
  if (hex.size() % 2 != 0 || hex.size() > 64) return false;
  out.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const std::string pair = hex.substr(i, 2);
    char* end = nullptr;
    const long v = std::strtol(pair.c_str(), &end, 16);
    if (*end != '\0' || pair.find_first_of("+- ") != std::string::npos) return false;
    out += static_cast<char>(v);
  }
  return true;
}

bool ToNumber(const std::string& text, long long& out) {
  char* end = nullptr;
  out = std::strtoll(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0';
}

int Usage() {
  std::cerr << "usage: grimvale-verify --score N [--level N] [--name-hex HEX] [--country-hex HEX]\n"
               "                       [--cpu-seconds S] [--max-frames N] [--game-dir DIR] < RECORDING\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  verify::Claim claim;
  verify::Limits limits;
  std::string gameDir;
  bool haveScore = false;
  for (int i = 1; i < argc; ++i) {
    const std::string opt = argv[i];
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    long long number = 0;
    if (opt == "--score" && ToNumber(value, number)) {
      claim.score = number;
      haveScore = true;
    } else if (opt == "--level" && ToNumber(value, number) && number >= 0 && number <= 1000000) {
      claim.level = static_cast<std::int32_t>(number);
    } else if (opt == "--name-hex" && FromHex(value, claim.name)) {
    } else if (opt == "--country-hex" && FromHex(value, claim.country)) {
    } else if (opt == "--cpu-seconds") {
      char* end = nullptr;
      limits.cpuSeconds = std::strtod(value.c_str(), &end);
      if (*end != '\0' || !(limits.cpuSeconds > 0) || limits.cpuSeconds > 3600) return Usage();
    } else if (opt == "--max-frames" && ToNumber(value, number) && number > 0) {
      limits.recording.maxFrames = number;
    } else if (opt == "--game-dir") {
      gameDir = value;
    } else {
      return Usage();
    }
  }
  if (!haveScore) return Usage();
  // The kernel's limit backs the replay's own count of processor time.
  const rlim_t cpu = static_cast<rlim_t>(std::ceil(limits.cpuSeconds)) + 2;
  rlimit limit{cpu, cpu + 1};
  setrlimit(RLIMIT_CPU, &limit);

  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(0, buffer, sizeof buffer);
    if (n < 0) {
      std::cout << "unverified 0 0 0 the recording cannot be read\n";
      return 1;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > limits.recording.maxCompressed) {
      std::cout << "unverified 0 0 0 the recording is too large\n";
      return 1;
    }
  }
  const verify::Verdict verdict = verify::VerifyRecording(bytes, claim, limits, gameDir);
  std::cout << verify::VerdictLine(verdict) << std::endl;
  if (!verdict.verified) std::cerr << "grimvale-verify: " << verdict.reason << "\n";
  return verdict.verified ? 0 : 1;
}
