// grimvale-scores as it is started: it listens, takes uploads over HTTP, logs
// one line per request, serves the table page that a real browser (headless
// Chromium) shows with the stored names, and stops cleanly on SIGTERM.
#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/server/server_fixture.h"

extern char** environ;

namespace servertest {
namespace {

using namespace std::chrono_literals;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Starts a program with its output (stdout and stderr) going to a file.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for a program's end; kills it after the time-out. The exit status, or
// -1 when it had to be killed or died of a signal.
int Wait(pid_t pid, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(20ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ScoresExecutableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = FreshFolder("scores-exe");
    const std::string exe = std::string(GRIMVALE_GAME_DIR) + "/grimvale-scores";
    pid_ = Spawn({exe, "--port", "0", "--db", (dir_ / "scores.db").string()}, dir_ / "server.log");
    ASSERT_GT(pid_, 0);
    const std::regex listening("listening on http://127\\.0\\.0\\.1:([0-9]+)");
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    std::smatch m;
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string log = ReadAll(dir_ / "server.log");
      if (std::regex_search(log, m, listening)) {
        port_ = std::stoi(m[1]);
        break;
      }
      std::this_thread::sleep_for(20ms);
    }
    ASSERT_GT(port_, 0) << ReadAll(dir_ / "server.log");
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The game's two requests for one score.
  std::string Send(httplib::Client& client, std::int32_t score, const std::string& nameUtf8) {
    auto version = client.Get(Query(score_scheme::kVersionQuery));
    if (!version) return "no answer";
    const std::string letters = score_scheme::PackLetters(score_scheme::BuildPayload(
        score, Utf8ToCp866(nameUtf8), Utf8ToCp866("РУСЬ"), score_scheme::HandedOutValue(version->body)));
    auto upload = client.Get(UploadTarget(letters));
    return upload ? upload->body : "no answer";
  }

  std::string TableUrl() const { return score_scheme::TableUrl("http://127.0.0.1:" + std::to_string(port_)); }

  // Runs headless Chromium with the options that keep it off the network and
  // out of the home folder; its output goes to `output`.
  int Chromium(const std::vector<std::string>& extra, const fs::path& output) {
    std::vector<std::string> args = {"chromium",
                                     "--headless",
                                     "--no-sandbox",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + (dir_ / ("chromium-" + std::to_string(runs_++))).string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const pid_t pid = Spawn(args, output);
    if (pid <= 0) return -1;
    return Wait(pid, 90s);
  }

  fs::path dir_;
  pid_t pid_ = -1;
  int port_ = 0;
  int runs_ = 0;
};

TEST_F(ScoresExecutableTest, ServesUploadsAndStopsOnSigterm) {
  httplib::Client client("127.0.0.1", port_);
  EXPECT_EQ(Send(client, 777, "ВИТЯЗЬ"), "OK");
  const std::string longQuery = Query("hs&prg=Grimvale&inf=") + std::string(1100, 'K');
  auto tooLong = client.Get(longQuery);
  ASSERT_TRUE(tooLong);
  EXPECT_EQ(tooLong->status, 414);
  auto post = client.Post(Query(score_scheme::kVersionQuery), "", "text/plain");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 405);
  auto page = client.Get(Query(score_scheme::kTableQuery));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(page->body.find("ВИТЯЗЬ"), std::string::npos);

  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(Wait(pid_, 20s), 0) << "a clean stop";
  pid_ = -1;
  const std::string log = ReadAll(dir_ / "server.log");
  EXPECT_NE(log.find("grimvale-scores: stopped"), std::string::npos) << log;
  // One line per request: version, upload, the long one, the post, the page.
  std::size_t requests = 0;
  for (std::size_t at = log.find(" 127.0.0.1 "); at != std::string::npos; at = log.find(" 127.0.0.1 ", at + 1)) ++requests;
  EXPECT_EQ(requests, 5u) << log;
  EXPECT_NE(log.find("GET /cgi/version.pl?version&prg=Grimvale 200"), std::string::npos) << log;
}

TEST_F(ScoresExecutableTest, TablePageInHeadlessChromium) {
  const int probe = Chromium({"--dump-dom", "data:text/html,<p>ready</p>"}, dir_ / "probe.txt");
  if (probe != 0 || ReadAll(dir_ / "probe.txt").find("ready") == std::string::npos) {
    GTEST_SKIP() << "headless Chromium cannot run here (exit " << probe << "): "
                 << ReadAll(dir_ / "probe.txt").substr(0, 400);
  }
  httplib::Client client("127.0.0.1", port_);
  ASSERT_EQ(Send(client, 9100, "ВИТЯЗЬ"), "OK");
  ASSERT_EQ(Send(client, 4200, "<i>ЗЛО</i>"), "OK");
  ASSERT_EQ(Send(client, 300, "ЁЖИК"), "OK");

  ASSERT_EQ(Chromium({"--dump-dom", TableUrl()}, dir_ / "dom.txt"), 0);
  const std::string dom = ReadAll(dir_ / "dom.txt");
  for (const char* shown : {"ВИТЯЗЬ", "ЁЖИК", "РУСЬ", "9100", "4200", "ТАБЛИЦА РЕКОРДОВ"}) {
    EXPECT_NE(dom.find(shown), std::string::npos) << shown;
  }
  EXPECT_NE(dom.find("&lt;i&gt;ЗЛО&lt;/i&gt;"), std::string::npos) << "the name stays text";
  EXPECT_EQ(dom.find("<i>"), std::string::npos);
  EXPECT_LT(dom.find("ВИТЯЗЬ"), dom.find("ЁЖИК")) << "best first";

  // The page as a picture, kept beside the build for a look by eye.
  const fs::path shot = fs::path(GRIMVALE_GAME_DIR).parent_path() / "scores-table.png";
  ASSERT_EQ(Chromium({"--screenshot=" + shot.string(), "--window-size=900,700", "--hide-scrollbars", TableUrl()},
                     dir_ / "shot.txt"),
            0);
  const std::string png = ReadAll(shot);
  ASSERT_GT(png.size(), 10'000u) << "a page with its panel and rows, not a blank";
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

}  // namespace
}  // namespace servertest
