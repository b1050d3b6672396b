// The game sending a new high score: the wait dialog while the run goes on,
// the main menu once the server took the score, and the retry question when
// the server cannot be reached, answers with an error or never answers.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <thread>

#include "online/online_settings.h"
#include "online/upload.h"
#include "tests/app/shell_fixture.h"
#include "tests/server/server_fixture.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

// A loopback socket that listens but never accepts: connections complete and
// then hear nothing.
class SilentListener {
 public:
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&at), size) == 0 && ::listen(fd_, 8) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &size) == 0) {
      port_ = ntohs(at.sin_port);
    }
  }
  ~SilentListener() { ::close(fd_); }
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A free loopback port with nothing behind it.
int DeadPort() {
  const SilentListener probe;
  return probe.Port();
}

// An HTTP server of fixed answers that counts what it was asked.
class FixedServer {
 public:
  FixedServer(std::string versionReply, int uploadStatus, std::string uploadReply) {
    server_.Get("/cgi/version.pl", [=, this](const httplib::Request& req, httplib::Response& res) {
      if (req.target.find("?version&") != std::string::npos) {
        ++versionQueries;
        res.set_content(versionReply, "text/plain");
      } else {
        ++uploads;
        res.status = uploadStatus;
        res.set_content(uploadReply, "text/plain");
      }
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FixedServer() {
    server_.stop();
    thread_.join();
  }
  int Port() const { return port_; }
  std::atomic<int> versionQueries{0};
  std::atomic<int> uploads{0};

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

std::string Loopback(int port) { return "http://127.0.0.1:" + std::to_string(port); }

class UploadGameTest : public ShellTest {
 protected:
  void SetUp() override {
    // A game folder of its own, so the records written by the entry stay here.
    dir_ = servertest::FreshFolder("upload-game");
    fs::create_directories(dir_ / "data");
    const fs::path assets = GRIMVALE_GAME_DIR;
    std::error_code ec;
    for (const char* folder : {"sound", "wdata"}) fs::create_directory_symlink(assets / folder, dir_ / folder, ec);
    for (const auto& entry : fs::directory_iterator(assets / "data", ec)) {
      const std::string name = entry.path().filename().string();
      if (name == "settings.dat" || name == "records.dat" || name == "boss.dat" || name == "online.ini") continue;
      fs::create_symlink(entry.path(), dir_ / "data" / name, ec);
    }
    StartHost(dir_.string());
    Records = DefaultRecords();
    UploadThread->ConnectTimeoutMs = 1000;
    UploadThread->TotalTimeoutMs = 1000;
  }
  void TearDown() override {
    UploadThread->Stop();
    UploadThread->ConnectTimeoutMs = 5000;
    UploadThread->TotalTimeoutMs = 10000;
    ScoreServer = score_scheme::kDefaultServer;
    ShellTest::TearDown();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Plays a game to its end with a score for the table, enters the name and
  // country and stops at the question whether to send the score.
  void FinishGameWithRecord(std::int32_t score) {
    StartPlaying();
    Game->Score = score;
    GameState = gsGameOver;
    EndGameOver();
    ASSERT_EQ(GameState, gsRecordEntryName);
    RecordEntry->EntryName = Utf8ToCp866("ВИТЯЗЬ");
    RecordEntry->EntryCountry = Utf8ToCp866("РУСЬ");
    RecordEntry->SubmitRecord();
    ASSERT_EQ(GameState, gsSendScoreConfirm);
    QueryDialog->Choice = 1;
  }

  // Says yes and runs frames until the wait dialog goes.
  void AnswerYesAndWait() {
    Tap(key::Enter);
    ASSERT_EQ(GameState, gsSendingScore);
    EXPECT_TRUE(Printed(Utf8ToCp866("ПОДОЖДИТЕ..."))) << "the wait dialog shows while the run goes on";
    Shot("upload-wait.png");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (GameState == gsSendingScore && std::chrono::steady_clock::now() < deadline) {
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // The screen for a look by eye, when GRIMVALE_MENU_SHOTS names a folder.
  static void Shot(const std::string& name) {
    if (const char* folder = std::getenv("GRIMVALE_MENU_SHOTS")) {
      fs::create_directories(folder);
      EXPECT_TRUE(EngineSaveScreenshot((fs::path(folder) / name).string()));
    }
  }

  fs::path dir_;
};

TEST_F(UploadGameTest, SentScoreIsStoredAndTheMenuReturns) {
  const fs::path db = dir_ / "scores.db";
  scores::Config config;
  config.port = 0;
  config.db = db.string();
  config.secretFile = (dir_ / "secret").string();
  config.log = false;
  scores::Server server(config);
  std::string error;
  ASSERT_TRUE(server.Open(error)) << error;
  std::thread serving([&] { server.Run(); });
  ScoreServer = Loopback(server.Port());

  FinishGameWithRecord(6543);
  AnswerYesAndWait();
  EXPECT_EQ(GameState, gsMainMenu);
  EXPECT_EQ(MenuMusic, 1);
  EXPECT_FALSE(EngineSpriteInfo(QueryDialog->Sprite).visible);
  EXPECT_EQ(Game->Score, 0) << "the game was reset";
  std::vector<scores::Row> rows;
  EXPECT_TRUE(server.Core().Scores().Top(10, rows, error)) << error;
  server.Stop();
  serving.join();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(Cp866ToUtf8(rows[0].name), "ВИТЯЗЬ");
  EXPECT_EQ(Cp866ToUtf8(rows[0].country), "РУСЬ");
  EXPECT_EQ(rows[0].score, 6543);
}

TEST_F(UploadGameTest, FailuresAskWhetherToRetry) {
  struct Case {
    const char* name;
    std::function<std::string()> server;
  };
  SilentListener silent;
  FixedServer versionError("ERROR", 400, "ERROR");
  FixedServer uploadRefused("OK|Grimvale|1.0|0|abc|", 400, "ERROR bad token");
  FixedServer uploadSaysError("OK|Grimvale|1.0|0|abc|", 200, "ERROR");
  const Case cases[] = {
      {"nothing_listening", [] { return Loopback(DeadPort()); }},
      {"version_answers_error", [&] { return Loopback(versionError.Port()); }},
      {"upload_refused_with_400", [&] { return Loopback(uploadRefused.Port()); }},
      {"upload_answers_error_with_200", [&] { return Loopback(uploadSaysError.Port()); }},
      {"never_answers", [&] { return Loopback(silent.Port()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScoreServer = c.server();
    FinishGameWithRecord(3000);
    AnswerYesAndWait();
    EXPECT_EQ(GameState, gsSendFailed);
    Frame();
    EXPECT_TRUE(Printed(Utf8ToCp866("ПОВТОРИТЬ?")));
    Shot(std::string("upload-retry-") + c.name + ".png");
    EXPECT_TRUE(EngineSpriteInfo(QueryDialog->Sprite).visible);
    // No: the table, and the level is gone.
    QueryDialog->Choice = 2;
    Tap(key::Enter);
    EXPECT_EQ(GameState, gsRecords);
    RecordsMenu->Close();  // as the player goes back to play again
    DropLevel();
  }
  EXPECT_EQ(uploadRefused.uploads, 1) << "the upload itself was made";
}

TEST_F(UploadGameTest, RetryRunsBothRequestsAgain) {
  FixedServer refusing("OK|Grimvale|1.0|0|abc|", 400, "ERROR bad token");
  ScoreServer = Loopback(refusing.Port());
  FinishGameWithRecord(3000);
  AnswerYesAndWait();
  ASSERT_EQ(GameState, gsSendFailed);
  EXPECT_EQ(refusing.versionQueries, 1);
  EXPECT_EQ(refusing.uploads, 1);
  QueryDialog->Choice = 1;
  AnswerYesAndWait();
  EXPECT_EQ(GameState, gsSendFailed);
  EXPECT_EQ(refusing.versionQueries, 2);
  EXPECT_EQ(refusing.uploads, 2);
}

}  // namespace
}  // namespace apptest
