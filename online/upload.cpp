/*
 * Runs the score upload over HTTP. RunUpload queries the version, takes the handed-out value from
 * its reply, packs and sends the score, then posts the recording when there is one. TConnThrd runs
 * RunUpload on its own thread from a moved-in request and publishes the outcome through the atomic
 * result_. The game thread takes that outcome with TakeResult, or through latched_ when latching
 * is on, so a recorded or replayed game sees it at a frame's start. Start must be called on the
 * game thread because it calls HttpPrepare.
 */
#include "online/upload.h"

#include <utility>

#include "online/http_exchange.h"
#include "online/score_scheme.h"
#include "platform/platform.h"

namespace {

// The single runner, reached through UploadThread.
TConnThrd gUploadThread;

// One GET, or a POST of `post` when given (online/http_exchange.h).
bool Get(const std::string& url, const UploadRequest& request, const std::atomic<bool>* cancel, std::string& out,
         const std::vector<std::uint8_t>* post = nullptr) {
  return HttpExchange(url, request.connectTimeoutMs, request.totalTimeoutMs, cancel, out, post);
}

// A reply shorter than two bytes, including an empty one, compares unequal, so it never counts as
// "OK".
bool StartsWithOk(const std::string& reply) { return reply.compare(0, 2, "OK") == 0; }

std::function<std::vector<std::uint8_t>()> gRecordingSource;

}  // namespace

void SetRecordingSource(std::function<std::vector<std::uint8_t>()> source) { gRecordingSource = std::move(source); }

// Empty when no source has been set.
std::vector<std::uint8_t> CurrentRecording() { return gRecordingSource ? gRecordingSource() : std::vector<std::uint8_t>{}; }

bool PostRecording(const UploadRequest& request, const std::string& handedOut, const std::atomic<bool>* cancel) {
  // Nothing is sent for an empty recording or one over kMaxReplayBytes (4 MiB); the call gives
  // false.
  if (request.recording.empty() || request.recording.size() > score_scheme::kMaxReplayBytes) return false;
  std::string escaped;
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  // Bytes outside the unreserved set become "%" plus two uppercase hex digits, high nibble first:
  // a space gives "%20" and byte 0xE9 gives "%E9".
  for (unsigned char c : handedOut) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      escaped += static_cast<char>(c);
    } else {
      escaped += '%';
      escaped += kHexDigits[c >> 4];
      escaped += kHexDigits[c & 15];
    }
  }
  std::string answer;
  // True only when the POST completes and its answer starts with "OK".
  return Get(score_scheme::ReplayUrl(request.server, escaped), request, cancel, answer, &request.recording) &&
         StartsWithOk(answer);
}

TConnThrd* UploadThread = &gUploadThread;

UploadOutcome RunUpload(const UploadRequest& request, const std::atomic<bool>* cancel) {
  std::string reply;
  // A failed exchange or a reply without "OK" ends the run before anything about the score is
  // sent.
  if (!Get(score_scheme::VersionUrl(request.server), request, cancel, reply) || !StartsWithOk(reply)) {
    return UploadOutcome::Failed;
  }
  const std::string handedOut = score_scheme::HandedOutValue(reply);
  const std::string payload = score_scheme::BuildPayload(request.score, request.name, request.country, handedOut);
  const std::string letters = score_scheme::PackLetters(payload);
  // A refused or lost upload is a failure the player can retry, not a success.
  std::string answer;
  if (!Get(score_scheme::UploadUrl(request.server, letters), request, cancel, answer) || !StartsWithOk(answer)) {
    return UploadOutcome::Failed;
  }
  // The score is in: the recording only adds the proof, and its loss costs
  // the player nothing.
  if (!request.recording.empty()) PostRecording(request, handedOut, cancel);
  // Sent no matter how the recording post ended.
  return UploadOutcome::Sent;
}

// Stopping here keeps the thread from outliving the atomics it writes.
TConnThrd::~TConnThrd() { Stop(); }

void TConnThrd::Start(std::string server, std::int32_t score, std::string name, std::string country,
                      std::vector<std::uint8_t> recording) {
  // A run whose wait dialog was left some other way is superseded.
  Stop();
  // In replay no thread starts; the outcome arrives through InjectResult.
  if (replay_) return;
  HttpPrepare();  // not thread-safe: always on the game thread, before any run
  // Cleared before the new thread starts, so an outcome left by the stopped run is never taken as
  // this one's.
  result_.store(static_cast<std::uint8_t>(UploadOutcome::None));
  cancel_.store(false);
  UploadRequest request;
  request.server = std::move(server);
  request.score = score;
  request.name = std::move(name);
  request.country = std::move(country);
  request.connectTimeoutMs = ConnectTimeoutMs;
  request.totalTimeoutMs = TotalTimeoutMs;
  request.recording = std::move(recording);
  // The thread touches only its own request copy, cancel_ and result_; the game-thread-only fields
  // stay untouched.
  thread_ = std::thread([this, request = std::move(request)] {
    // The lowest priority: the run mostly waits on the network and must never
    // take a frame's time from the game.
    PlatformLowerThreadPriority();
    const UploadOutcome outcome = RunUpload(request, &cancel_);
    // The release store pairs with the acq_rel exchange in TakeResult and LatchResult.
    result_.store(static_cast<std::uint8_t>(outcome), std::memory_order_release);
  });
}

UploadOutcome TConnThrd::LatchResult() {
  // None when latching is off or in replay, where latched_ comes from InjectResult. Also None
  // while an earlier latched outcome is untaken, leaving the new one waiting in result_.
  if (!latching_ || replay_ || latched_ != UploadOutcome::None) return UploadOutcome::None;
  latched_ = static_cast<UploadOutcome>(
      result_.exchange(static_cast<std::uint8_t>(UploadOutcome::None), std::memory_order_acq_rel));
  return latched_;
}

UploadOutcome TConnThrd::TakeResult() {
  if (latching_) {
    const UploadOutcome outcome = latched_;
    latched_ = UploadOutcome::None;
    // The join waits only once an outcome exists, when the thread has already stored its result
    // and is ending.
    if (outcome != UploadOutcome::None && thread_.joinable()) thread_.join();
    return outcome;
  }
  // The exchange reads and clears in one step, so each outcome is handed out only once.
  const auto outcome = static_cast<UploadOutcome>(
      result_.exchange(static_cast<std::uint8_t>(UploadOutcome::None), std::memory_order_acq_rel));
  if (outcome != UploadOutcome::None && thread_.joinable()) thread_.join();
  return outcome;
}

void TConnThrd::Stop() {
  // cancel_ is set before joining, so a request in flight is aborted rather than waited out to its
  // time-out.
  cancel_.store(true);
  if (thread_.joinable()) thread_.join();
  // Drops any outcome of the stopped run, stored or latched, so it is never taken later.
  result_.store(static_cast<std::uint8_t>(UploadOutcome::None));
  latched_ = UploadOutcome::None;
}
