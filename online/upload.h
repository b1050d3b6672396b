// The score upload: the version query, then the packed score, on a thread of
// its own so the game keeps drawing the wait dialog. The run works only on the
// copies it was started with and hands its outcome back; the game thread takes
// it between frames and changes the game state itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

struct UploadRequest {
  std::string server;   // "http://host:port"
  std::int32_t score = 0;
  std::string name;     // code page 866
  std::string country;  // code page 866
  long connectTimeoutMs = 5000;
  long totalTimeoutMs = 10000;  // per request
  // The compressed recording of the game that earned the score, sent after
  // the upload succeeded; empty: none.
  std::vector<std::uint8_t> recording;
};

enum class UploadOutcome : std::uint8_t {
  None,    // no run finished since the last take
  Sent,    // the server answered "OK" to the upload
  Failed,  // either request failed or was refused
};

// One complete run, on the calling thread: version query, "OK" check, the
// handed-out value, payload, letters, upload, and its "OK" check; then, when
// there is one, the recording is posted (its failure is no failure of the
// run: the score is in). `cancel` aborts a request in flight.
UploadOutcome RunUpload(const UploadRequest& request, const std::atomic<bool>* cancel = nullptr);

// Posts a recording tied to the upload that used `handedOut`; true when the
// server answered "OK".
bool PostRecording(const UploadRequest& request, const std::string& handedOut, const std::atomic<bool>* cancel);

// Where the recording sent with a score comes from (the game's run recorder);
// none by default.
void SetRecordingSource(std::function<std::vector<std::uint8_t>()> source);
std::vector<std::uint8_t> CurrentRecording();

class TConnThrd {
 public:
  // The game's time-outs; tests lower them.
  long ConnectTimeoutMs = 5000;
  long TotalTimeoutMs = 10000;

  ~TConnThrd();
  // Starts a run with copies of the score, name and country (game thread). A
  // run still going is aborted first: its wait dialog is gone, or the player
  // could not have said yes again.
  void Start(std::string server, std::int32_t score, std::string name, std::string country,
             std::vector<std::uint8_t> recording = {});
  // The outcome of a finished run, once; None while running or idle.
  UploadOutcome TakeResult();

  // A recorded run sees an outcome arrive at a frame's start and nowhere else:
  // with latching on, a finished run's outcome is taken up only by
  // LatchResult (once per frame, before the frame runs; it returns what it took
  // up) and TakeResult hands out only what was latched.
  void SetLatching(bool on) { latching_ = on; }
  UploadOutcome LatchResult();
  // A replay: runs start no request, and their outcomes come from the
  // recording through InjectResult, at the frame they came in the game.
  void SetReplay(bool on) {
    replay_ = on;
    latching_ = latching_ || on;
  }
  void InjectResult(UploadOutcome outcome) { latched_ = outcome; }
  // Aborts a run in flight and waits for its thread.
  void Stop();

 private:
  std::thread thread_;
  std::atomic<std::uint8_t> result_{static_cast<std::uint8_t>(UploadOutcome::None)};
  std::atomic<bool> cancel_{false};
  // Game thread only.
  bool latching_ = false;
  bool replay_ = false;
  UploadOutcome latched_ = UploadOutcome::None;
};

extern TConnThrd* UploadThread;
