// The other half of the check: grimvale-verify's answer line and running it
// in a child process. Free of the game, so the score server links only this.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <vector>

#include "server/verify.h"

// The child gets the server's own environment through posix_spawn.
extern char** environ;

namespace verify {

std::string VerdictLine(const Verdict& verdict) {
  // Verified with 1200 frames, score 5000 and level 3 gives "verified 1200 5000 3"; an unverified
  // line adds its reason, or "unknown" when the reason is empty.
  std::string line = verdict.verified ? "verified" : "unverified";
  line += " " + std::to_string(verdict.frames) + " " + std::to_string(verdict.score) + " " +
          std::to_string(verdict.level);
  if (!verdict.verified) {
    std::string reason = verdict.reason.empty() ? std::string("unknown") : verdict.reason;
    // The reason must stay on one line, because RunVerifier reads only up to the first newline.
    for (char& c : reason) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    line += " " + reason;
  }
  return line;
}

bool ParseVerdictLine(std::string_view line, Verdict& verdict) {
  std::istringstream in{std::string(line)};
  std::string word;
  if (!(in >> word) || (word != "verified" && word != "unverified")) return false;
  // Fields from an earlier parse are cleared; on failure the verdict may still hold part of this
  // line.
  verdict = Verdict{};
  verdict.verified = word == "verified";
  if (!(in >> verdict.frames >> verdict.score >> verdict.level)) return false;
  // The reason is the rest of the line after the three numbers, leading spaces skipped.
  std::getline(in >> std::ws, verdict.reason);
  if (!verdict.verified && verdict.reason.empty()) return false;
  // A verified line with trailing words is refused, just as an unverified line without a reason
  // is.
  return verdict.verified == verdict.reason.empty();
}

namespace {

// The name and country become hex so that any byte passes as an argument; the verifier takes at
// most 64 hex digits, and a longer value ends in its usage exit with no answer line.
std::string Hex(std::string_view text) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// Every field but the reason keeps its default: unverified, no frames, score and level 0.
Verdict Failed(std::string reason) {
  Verdict verdict;
  verdict.reason = std::move(reason);
  return verdict;
}

}  // namespace

Verdict RunVerifier(const std::string& verifierPath, std::string_view bytes, const Claim& claim, const Limits& limits,
                    std::chrono::milliseconds wallLimit, const std::string& gameDir) {
  // An oversized recording is refused here without starting a child.
  if (bytes.size() > limits.recording.maxCompressed) return Failed("the recording is too large");
  int toChild[2], fromChild[2];
  // O_CLOEXEC keeps these pipes out of other children spawned meanwhile; the dup2 actions give the
  // child plain stdin and stdout.
  if (pipe2(toChild, O_CLOEXEC) != 0) return Failed("cannot start the verifier");
  if (pipe2(fromChild, O_CLOEXEC) != 0) {
    close(toChild[0]);
    close(toChild[1]);
    return Failed("cannot start the verifier");
  }
  std::vector<std::string> args = {verifierPath,
                                   "--score",
                                   std::to_string(claim.score),
                                   "--level",
                                   std::to_string(claim.level),
                                   "--name-hex",
                                   Hex(claim.name),
                                   "--country-hex",
                                   Hex(claim.country),
                                   "--cpu-seconds",
                                   std::to_string(limits.cpuSeconds),
                                   "--max-frames",
                                   std::to_string(limits.recording.maxFrames)};
  if (!gameDir.empty()) {
    args.push_back("--game-dir");
    args.push_back(gameDir);
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, verifierPath.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops the child's ends, so its read sees end of file once the child closes stdout,
  // and the child sees end of input once writeFd is closed.
  close(toChild[0]);
  close(fromChild[1]);
  if (rc != 0) {
    close(toChild[1]);
    close(fromChild[0]);
    return Failed("cannot start the verifier");
  }
  // Feed the recording and collect the answer under one deadline. A write to
  // a child that stopped reading fails with EPIPE: SIGPIPE is held back on
  // this thread meanwhile, and one it raised is taken before letting go.
  fcntl(toChild[1], F_SETFL, O_NONBLOCK);
  sigset_t pipeSignal, oldMask;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  // SIGPIPE is blocked only on this thread.
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &oldMask);
  const auto deadline = std::chrono::steady_clock::now() + wallLimit;
  std::size_t sent = 0;
  std::string answer;
  bool timedOut = false;
  int writeFd = toChild[1];
  // With nothing to send, closing at once gives the child end of input straight away.
  if (bytes.empty()) {
    close(writeFd);
    writeFd = -1;
  }
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd fds[2] = {{fromChild[0], POLLIN, 0}, {writeFd, POLLOUT, 0}};
    // Each poll waits at most a second; once writeFd is closed, only the answer pipe is watched.
    const int n = poll(fds, writeFd >= 0 ? 2 : 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (n < 0 && errno != EINTR) break;
    // Error and hang-up also lead to a write, whose failure closes the pipe instead of leaving it
    // to poll again.
    if (writeFd >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t w = write(writeFd, bytes.data() + sent, bytes.size() - sent);
      if (w > 0) sent += static_cast<std::size_t>(w);
      // Closing after the last byte is what ends the child's read of standard input.
      if ((w < 0 && errno != EAGAIN && errno != EINTR) || sent == bytes.size()) {
        close(writeFd);
        writeFd = -1;
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[4096];
      const ssize_t r = read(fromChild[0], buffer, sizeof buffer);
      // A read of 0 means the child closed its output, which ends the loop.
      if (r <= 0) break;
      // Chunks are appended only while the answer is under 4096 bytes, which caps it below 8192.
      if (answer.size() < 4096) answer.append(buffer, static_cast<std::size_t>(r));
    }
  }
  if (writeFd >= 0) close(writeFd);
  close(fromChild[0]);
  timespec zero{};
  // A pending SIGPIPE is taken with a zero wait, so it is not delivered when the old mask returns.
  while (sigtimedwait(&pipeSignal, nullptr, &zero) > 0) {
  }
  pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
  if (timedOut) kill(pid, SIGKILL);
  int status = 0;
  // The child is always reaped, retrying waits that were interrupted.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut) return Failed("the replay took longer than its time");
  if (WIFSIGNALED(status)) {
    // SIGXCPU and SIGKILL are how the verifier's own RLIMIT_CPU soft and hard limits end it; a
    // timeout kill has already returned above.
    return Failed(WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL ? "the replay ran out of processor time"
                                                                                : "the replay crashed");
  }
  Verdict verdict;
  // Without a newline, the whole answer is taken as the line.
  const std::string line = answer.substr(0, answer.find('\n'));
  // The exit status is not read: a usage exit with no line lands here.
  if (!ParseVerdictLine(line, verdict)) return Failed("the verifier gave no answer");
  return verdict;
}

}  // namespace verify
