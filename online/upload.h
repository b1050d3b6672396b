// The score upload: the version query, then the packed score, on a thread of
// its own so the game keeps drawing the wait dialog. The run works only on the
// copies it was started with and hands its outcome back; the game thread takes
// it between frames and changes the game state itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

struct UploadRequest {
  std::string server;   // "http://host:port"
  std::int32_t score = 0;
  std::string name;     // code page 866
  std::string country;  // code page 866
  long connectTimeoutMs = 5000;
  long totalTimeoutMs = 10000;  // per request
};

enum class UploadOutcome : std::uint8_t {
  None,    // no run finished since the last take
  Sent,    // the server answered "OK" to the upload
  Failed,  // either request failed or was refused
};

// One complete run, on the calling thread: version query, "OK" check, the
// handed-out value, payload, letters, upload, and its "OK" check. `cancel`
// aborts a request in flight.
UploadOutcome RunUpload(const UploadRequest& request, const std::atomic<bool>* cancel = nullptr);

class TConnThrd {
 public:
  // The game's time-outs; tests lower them.
  long ConnectTimeoutMs = 5000;
  long TotalTimeoutMs = 10000;

  ~TConnThrd();
  // Starts a run with copies of the score, name and country (game thread). A
  // run still going is aborted first: its wait dialog is gone, or the player
  // could not have said yes again.
  void Start(std::string server, std::int32_t score, std::string name, std::string country);
  // The outcome of a finished run, once; None while running or idle.
  UploadOutcome TakeResult();
  // Aborts a run in flight and waits for its thread.
  void Stop();

 private:
  std::thread thread_;
  std::atomic<std::uint8_t> result_{static_cast<std::uint8_t>(UploadOutcome::None)};
  std::atomic<bool> cancel_{false};
};

extern TConnThrd* UploadThread;
