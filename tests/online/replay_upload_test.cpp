// The recording that goes with a score: posted after the upload's "OK", tied
// to it by the handed-out value, and never costing the upload when it fails.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "online/score_scheme.h"
#include "online/upload.h"

namespace {

// A score server of fixed answers that keeps what the recording post brought.
class ReplayServer {
 public:
  ReplayServer(std::string uploadReply, int replayStatus) {
    // A GET whose target holds "?version&" is the version query; any other GET on this path counts
    // as a score upload. The fifth bar-separated field of the version reply is the handed-out
    // value, and the space inside it checks that it survives as a parameter.
    server_.Get("/cgi/version.pl", [=, this](const httplib::Request& req, httplib::Response& res) {
      if (req.target.find("?version&") != std::string::npos) {
        res.set_content("OK|Grimvale|1.0|0|a1b2 c3|", "text/plain");
      } else {
        ++uploads;
        res.set_content(uploadReply, "text/plain");
      }
    });
    server_.Post(score_scheme::kReplayPath, [=, this](const httplib::Request& req, httplib::Response& res) {
      // The handler runs on the server thread while the test reads these fields, so both sides
      // take the mutex.
      std::lock_guard<std::mutex> lock(mutex_);
      ++posts;
      token_ = req.get_param_value("p");
      product_ = req.get_param_value("prg");
      type_ = req.get_header_value("Content-Type");
      body_ = req.body;
      res.status = replayStatus;
      res.set_content(replayStatus == 200 ? "OK" : "ERROR", "text/plain");
    });
    // Binding to a free loopback port first gives the address before the listening thread starts.
    // The loop after it keeps requests from going out before the server runs.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~ReplayServer() {
    // The server must stop before the join, because listen_after_bind only returns after stop.
    server_.stop();
    thread_.join();
  }
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The counters are atomic, so the test can read them without the mutex.
  std::atomic<int> uploads{0};
  std::atomic<int> posts{0};
  std::string Token() {
    std::lock_guard<std::mutex> lock(mutex_);
    return token_;
  }
  std::string Product() {
    std::lock_guard<std::mutex> lock(mutex_);
    return product_;
  }
  std::string Type() {
    std::lock_guard<std::mutex> lock(mutex_);
    return type_;
  }
  std::string Body() {
    std::lock_guard<std::mutex> lock(mutex_);
    return body_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::string token_, product_, type_, body_;
};

TEST(ReplayUploadTest, TheRecordingFollowsASentScoreAndNeverCostsIt) {
  struct Case {
    const char* name;
    const char* uploadReply;
    int replayStatus;
    bool withRecording;
    UploadOutcome outcome;
    int posts;
  };
  const Case cases[] = {
      {"taken", "OK", 200, true, UploadOutcome::Sent, 1},
      {"refused by the server", "OK", 500, true, UploadOutcome::Sent, 1},
      {"score refused: no recording sent", "ERROR bad token", 200, true, UploadOutcome::Failed, 0},
      {"no recording", "OK", 200, false, UploadOutcome::Sent, 0},
  };
  // Bytes of every value, the zero byte too: the body goes as it is.
  std::vector<std::uint8_t> recording;
  // The cast keeps i * 7 modulo 256, so the bytes cycle through every value, zero included. For
  // example, i = 37 gives 259, which becomes 3.
  for (int i = 0; i < 3000; ++i) recording.push_back(static_cast<std::uint8_t>(i * 7));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReplayServer server(c.uploadReply, c.replayStatus);
    UploadRequest request;
    request.server = server.Address();
    request.score = 1234;
    request.name = "ABC";
    request.country = "RU";
    request.connectTimeoutMs = 2000;
    request.totalTimeoutMs = 5000;
    if (c.withRecording) request.recording = recording;
    EXPECT_EQ(RunUpload(request), c.outcome);
    // The score goes up exactly once in every case, however the recording post ends.
    EXPECT_EQ(server.uploads.load(), 1);
    ASSERT_EQ(server.posts.load(), c.posts);
    if (c.posts == 0) continue;
    EXPECT_EQ(server.Token(), "a1b2 c3") << "the value the version query handed out for this upload";
    EXPECT_EQ(server.Product(), "Grimvale");
    EXPECT_EQ(server.Type(), "application/octet-stream");
    EXPECT_EQ(server.Body(), std::string(recording.begin(), recording.end()));
  }
}

TEST(ReplayUploadTest, AnUnreachableReplayEndpointLeavesTheScoreSent) {
  // A server that knows nothing of recordings (an older one): 404.
  httplib::Server server;
  // This server has no POST route, so the replay post gets a 404. The handed-out value here is
  // "t".
  server.Get("/cgi/version.pl", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.target.find("?version&") != std::string::npos ? "OK|G|1|0|t|" : "OK", "text/plain");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  UploadRequest request;
  request.server = "http://127.0.0.1:" + std::to_string(port);
  request.recording = {1, 2, 3};
  EXPECT_EQ(RunUpload(request), UploadOutcome::Sent);
  server.stop();
  thread.join();
}

}  // namespace
