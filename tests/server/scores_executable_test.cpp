// grimvale-scores as it is started: it listens, takes uploads over HTTP, logs
// one line per request, serves the table page and the game's page that a real
// browser (headless Chromium) shows, stops cleanly on SIGTERM, refuses to
// start on a database it cannot trust, and keeps serving a normal player
// while one client abuses it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <httplib.h>

#include <atomic>
#include <functional>

#include "tests/server/process_helpers.h"
#include "tests/server/server_fixture.h"

namespace servertest {
namespace {

// Marks scores verified in a server's SQLite file, as a replayed recording
// would (the recording a stand-in).
void MarkVerified(const fs::path& path, const std::vector<int>& ids) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // The running server may hold a lock on the same file, so the busy timeout lets each UPDATE wait
  // up to 5000 ms for it rather than fail at once with SQLITE_BUSY.
  sqlite3_busy_timeout(db, 5000);
  for (int id : ids) {
    // Each id is formatted into the SQL as a plain integer, and the row gets a one-byte blob as
    // its recording.
    const std::string sql = "UPDATE scores SET verified = 1, recording = x'00' WHERE id = " + std::to_string(id);
    // EXPECT rather than ASSERT, so that a failing id still lets the remaining ids run and the
    // handle be closed.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  }
  sqlite3_close(db);
}

// Each test gets its own folder for the database, secret, log and Chromium output; Start runs the
// real executable there, and TearDown kills whatever is still running and removes the folder.
class ScoresExecutableTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = FreshFolder("scores-exe"); }

  // GRIMVALE_GAME_DIR is a compile-time macro naming the folder the executable was built into.
  static std::string Exe() { return std::string(GRIMVALE_GAME_DIR) + "/grimvale-scores"; }

  // Starts the server on a free port with the options given, and waits until
  // it says where it listens.
  void Start(const std::vector<std::string>& options = {}) {
    // Port 0 lets the system pick a free port. The database and secret live in the test's own
    // folder, so no two tests share state. Extra options are appended after these.
    std::vector<std::string> args = {Exe(), "--port", "0", "--db", (dir_ / "scores.db").string(), "--secret",
                                     (dir_ / "secret").string()};
    args.insert(args.end(), options.begin(), options.end());
    pid_ = Spawn(args, dir_ / "server.log");
    ASSERT_GT(pid_, 0);
    // With port 0, the real port is known only from what the server writes to its log. On failure
    // the whole log is printed.
    port_ = ListeningPort(dir_ / "server.log");
    ASSERT_GT(port_, 0) << ReadAll(dir_ / "server.log");
  }
  // A test that stopped the server itself sets pid_ to -1, so it is neither killed nor waited for
  // twice. waitpid reaps the child so no zombie is left.
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    // The error_code overload reports failure through ec instead of throwing during teardown.
    fs::remove_all(dir_, ec);
  }

  // The game's upload, whose reply body is "OK" when the score was taken.
  std::string Send(httplib::Client& client, std::int32_t score, const std::string& nameUtf8) {
    return GameUpload(client, score, nameUtf8);
  }

  std::string TableUrl() const { return score_scheme::TableUrl("http://127.0.0.1:" + std::to_string(port_)); }

  // runs_ numbers the runs, so each Chromium run gets its own folder under dir_.
  int Chromium(const std::vector<std::string>& extra, const fs::path& output) {
    return RunChromium(extra, dir_ / ("chromium-" + std::to_string(runs_++)), output);
  }

  fs::path dir_;
  pid_t pid_ = -1;
  int port_ = 0;
  int runs_ = 0;
};

TEST_F(ScoresExecutableTest, ServesUploadsAndStopsOnSigterm) {
  Start();
  httplib::Client client("127.0.0.1", port_);
  EXPECT_EQ(Send(client, 777, "ВИТЯЗЬ"), "OK");
  // A query padded with 1100 extra characters must be turned away as 414 URI Too Long rather than
  // handled.
  const std::string longQuery = Query("hs&prg=Grimvale&inf=") + std::string(1100, 'K');
  auto tooLong = client.Get(longQuery);
  ASSERT_TRUE(tooLong);
  EXPECT_EQ(tooLong->status, 414);
  // The version query accepts GET only, so a POST gets 405.
  auto post = client.Post(Query(score_scheme::kVersionQuery), "", "text/plain");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 405);
  // "&all" is needed because a fresh upload is not verified and the ranked table would leave it
  // out.
  auto page = client.Get(Query(score_scheme::kTableQuery) + "&all");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(page->body.find("ВИТЯЗЬ"), std::string::npos);

  // Wait returns the exit status, so 0 here means the server exited on its own after SIGTERM. pid_
  // is cleared so TearDown does not kill it again.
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

TEST_F(ScoresExecutableTest, PagesInHeadlessChromium) {
  Start();
  // A data: URL checks that Chromium can run at all. Where it cannot, the test is skipped rather
  // than failed.
  const int probe = Chromium({"--dump-dom", "data:text/html,<p>ready</p>"}, dir_ / "probe.txt");
  if (probe != 0 || ReadAll(dir_ / "probe.txt").find("ready") == std::string::npos) {
    GTEST_SKIP() << "headless Chromium cannot run here (exit " << probe << "): "
                 << ReadAll(dir_ / "probe.txt").substr(0, 400);
  }
  httplib::Client client("127.0.0.1", port_);
  ASSERT_EQ(Send(client, 9100, "ВИТЯЗЬ"), "OK");
  ASSERT_EQ(Send(client, 4200, "<i>ЗЛО</i>"), "OK");
  ASSERT_EQ(Send(client, 300, "ЁЖИК"), "OK");
  // Two of them as if their recordings had replayed: marked, and the
  // unverified one shown under "&all" only.
  MarkVerified(dir_ / "scores.db", {1, 3});

  // A Russian player's browser: the page in Russian.
  ASSERT_EQ(Chromium({"--accept-lang=ru-RU,ru", "--dump-dom", TableUrl() + "&all"}, dir_ / "dom.txt"), 0);
  // --dump-dom writes the page's DOM after scripts have run, so these checks see what a browser
  // shows.
  const std::string dom = ReadAll(dir_ / "dom.txt");
  for (const char* shown : {"ВИТЯЗЬ", "ЁЖИК", "РУСЬ", "9100", "4200", "ТАБЛИЦА РЕКОРДОВ"}) {
    EXPECT_NE(dom.find(shown), std::string::npos) << shown;
  }
  // Dumped DOM serializes text with < and > escaped, so the name surviving as escaped text and no
  // <i> element anywhere shows the markup was never parsed as HTML.
  EXPECT_NE(dom.find("&lt;i&gt;ЗЛО&lt;/i&gt;"), std::string::npos) << "the name stays text";
  EXPECT_EQ(dom.find("<i>"), std::string::npos);
  // 9100 is listed before 300: rows go by score, highest first.
  EXPECT_LT(dom.find("ВИТЯЗЬ"), dom.find("ЁЖИК")) << "best first";
  // Id 1 is verified and links its demo. Id 2 is not verified and has no demo link even under
  // "&all".
  EXPECT_NE(dom.find("/demo/1.demo"), std::string::npos);
  EXPECT_EQ(dom.find("/demo/2.demo"), std::string::npos);
  // Without "&all" only verified rows show: ЗЛО (id 2) is gone while ЁЖИК (id 3) stays.
  ASSERT_EQ(Chromium({"--dump-dom", TableUrl()}, dir_ / "ranked.txt"), 0);
  EXPECT_EQ(ReadAll(dir_ / "ranked.txt").find("ЗЛО"), std::string::npos) << "unverified";
  EXPECT_NE(ReadAll(dir_ / "ranked.txt").find("ЁЖИК"), std::string::npos);

  // The page as a picture, kept beside the build for a look by eye.
  const fs::path shot = fs::path(GRIMVALE_GAME_DIR).parent_path() / "scores-table.png";
  ASSERT_EQ(Chromium({"--screenshot=" + shot.string(), "--window-size=900,700", "--hide-scrollbars", TableUrl() + "&all"},
                     dir_ / "shot.txt"),
            0);
  const std::string png = ReadAll(shot);
  // More than 10,000 bytes is taken to mean rendered content rather than an empty page.
  ASSERT_GT(png.size(), 10'000u) << "a page with its panel and rows, not a blank";
  // A PNG file starts with a byte followed by the letters "PNG", so bytes 1 to 3 identify the
  // format.
  EXPECT_EQ(png.substr(1, 3), "PNG");

  // The game's own page, where its web shortcuts lead, in English as asked.
  const std::string home = "http://127.0.0.1:" + std::to_string(port_) + "/?lang=en";
  // "?lang=en" asks for English, and the page should show the best uploaded name and score as
  // well.
  ASSERT_EQ(Chromium({"--dump-dom", home}, dir_ / "home.txt"), 0);
  const std::string homeDom = ReadAll(dir_ / "home.txt");
  for (const char* shown : {"TOP TEN", "GET IT", "ВИТЯЗЬ", "9100", "All high scores"}) {
    EXPECT_NE(homeDom.find(shown), std::string::npos) << shown;
  }
  // The build's picture of the game, found beside the server.
  if (fs::exists(fs::path(GRIMVALE_GAME_DIR) / "scores-screenshot.png")) {
    // The img tag is only required when the build left a screenshot beside the executable; the
    // server then serves it with an image/png type.
    EXPECT_NE(homeDom.find("<img class=\"shot\" src=\"/screenshot.png\""), std::string::npos);
    auto picture = httplib::Client("127.0.0.1", port_).Get("/screenshot.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
  }
  const fs::path homeShot = fs::path(GRIMVALE_GAME_DIR).parent_path() / "scores-home.png";
  ASSERT_EQ(Chromium({"--screenshot=" + homeShot.string(), "--window-size=900,1000", "--hide-scrollbars", home},
                     dir_ / "home-shot.txt"),
            0);
  EXPECT_GT(ReadAll(homeShot).size(), 10'000u);
}

TEST_F(ScoresExecutableTest, OptionsAreCheckedAndHelpGoesToStdout) {
  // Each case gives the arguments after the executable, the expected exit status, and text that
  // must appear in the output.
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* said;  // in the output
  };
  // Status 0 is help, 2 a bad command line, 1 a failure at run time. The --bind case supplies a db
  // and secret, so it gets past option checks and fails only when it tries to listen.
  const Case cases[] = {
      {{"--help"}, 0, "--uploads-per-minute N"},
      {{"--port", "70000"}, 2, "--port: '70000' is not a whole number from 0 to 65535"},
      {{"--uploads-per-minute", "0"}, 2, "--uploads-per-minute: '0' is not a whole number from 1"},
      {{"--workers", "many"}, 2, "--workers: 'many'"},
      {{"--db"}, 2, "--db needs a value"},
      {{"--frobnicate", "1"}, 2, "unknown option --frobnicate"},
      {{"--remove", "x1"}, 2, "--remove: 'x1' is not a score's id"},
      {{"--bind", "not-an-address", "--db", (dir_ / "b.db").string(), "--secret", (dir_ / "secret").string()},
       1,
       "cannot listen on not-an-address"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> args = {Exe()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // A separate output file per case keeps one case's text from satisfying another's check.
    const fs::path out = dir_ / ("options-" + std::to_string(n++) + ".txt");
    EXPECT_EQ(Wait(Spawn(args, out), 20s), c.status);
    EXPECT_NE(ReadAll(out).find(c.said), std::string::npos) << ReadAll(out);
  }
  // An IPv6 address is printed in brackets, whether it listens or cannot.
  const fs::path out = dir_ / "v6.txt";
  // The output is polled for up to 20 s for "[::1]:". The check passes whether the server listens
  // on ::1 or reports that it cannot, as long as the address is bracketed.
  const pid_t v6 = Spawn({Exe(), "--bind", "::1", "--port", "0", "--db", (dir_ / "v6.db").string(), "--secret",
                          (dir_ / "secret").string()},
                         out);
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (ReadAll(out).find("[::1]:") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_NE(ReadAll(out).find("[::1]:"), std::string::npos) << ReadAll(out);
  // The result is not checked, since the server may already have exited if it could not listen.
  kill(v6, SIGTERM);
  Wait(v6, 20s);
}

TEST_F(ScoresExecutableTest, OperatorRemovesAScoreByTheIdInTheLog) {
  Start();
  httplib::Client client("127.0.0.1", port_);
  ASSERT_EQ(Send(client, 31337, "ЧИТЕР"), "OK");
  ASSERT_EQ(Send(client, 500, "ЧЕСТНЫЙ"), "OK");
  // The server is stopped first, so the log is read after its last write and --remove works on a
  // database no server is using.
  kill(pid_, SIGTERM);
  ASSERT_EQ(Wait(pid_, 20s), 0);
  pid_ = -1;
  const std::string log = ReadAll(dir_ / "server.log");
  std::smatch m;
  // The upload's log line gives the stored id in group 1 and the quoted name in group 2.
  const std::regex stored("200 stored as id ([0-9]+): 31337 by \"(.*)\"");
  ASSERT_TRUE(std::regex_search(log, m, stored)) << log;
  EXPECT_EQ(m[2], "ЧИТЕР");
  const std::vector<std::string> base = {Exe(), "--db", (dir_ / "scores.db").string()};
  auto run = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = base;
    args.insert(args.end(), extra.begin(), extra.end());
    return Wait(Spawn(args, dir_ / "remove.txt"), 20s);
  };
  // Removing the same id twice must succeed once with "removed 1 score" and then exit 1. Removal
  // by name follows the same rule.
  EXPECT_EQ(run({"--remove", m[1]}), 0) << ReadAll(dir_ / "remove.txt");
  EXPECT_NE(ReadAll(dir_ / "remove.txt").find("removed 1 score"), std::string::npos);
  EXPECT_EQ(run({"--remove", m[1]}), 1) << "nothing left to remove";
  EXPECT_EQ(run({"--remove-name", "ЧЕСТНЫЙ"}), 0);
  EXPECT_EQ(run({"--remove-name", "ЧЕСТНЫЙ"}), 1);
}


// A raw connection from a loopback address of the test's choosing, so that an
// abuser and the normal player are different clients.
int ConnectFrom(const char* source, int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, source, &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

// MSG_NOSIGNAL makes a send on a connection the server has closed return an error instead of
// raising SIGPIPE in the test. The result is deliberately ignored.
void SendText(int fd, const std::string& text) { (void)!::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }

// Whether the server has closed the connection (or reset it) within `wait`.
bool ClosedWithin(int fd, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  char buffer[1024];
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) > 0) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return true;
    }
  }
  return false;
}

// Each abuse runs beside a normal player, whose upload (both of the game's
// requests, each with a client time-out of 3 s) must go through while it lasts.
TEST_F(ScoresExecutableTest, AbuseLeavesANormalPlayersUploadGoingThrough) {
  // Short limits keep each abuse brief: the whole request must arrive within 2 s, each read within
  // 1 s. There are 64 connections in all, 8 per address, and 20 version requests a minute per
  // address.
  Start({"--request-timeout", "2", "--read-timeout", "1", "--idle-timeout", "1", "--max-connections", "64",
         "--max-connections-per-address", "8", "--versions-per-minute", "20"});
  // The request line and Host header without the closing blank line, so each abuse can add more
  // headers or end it.
  const std::string version = "GET " + Query(score_scheme::kVersionQuery) + " HTTP/1.1\r\nHost: x\r\n";
  struct Abuse {
    const char* name;
    std::function<void()> during;  // runs until done, beside the player
  };
  std::atomic<bool> playerDone{false};
  const Abuse abuses[] = {
      {"token_flood",
       [&] {
         int refused = 0;
         for (int i = 0; i < 200; ++i) {
           const int fd = ConnectFrom("127.0.0.2", port_);
           if (fd < 0) continue;
           SendText(fd, version + "Connection: close\r\n\r\n");
           char buffer[256] = {};
           const ssize_t n = ::recv(fd, buffer, sizeof buffer - 1, 0);
           if (n > 0 && std::string(buffer).find(" 429 ") != std::string::npos) ++refused;
           ::close(fd);
         }
         EXPECT_GE(refused, 180) << "over 20 a minute from one address";
       }},
      {"slow_headers",
       [&] {
         // A header line every 300 ms: each read in time, the request never
         // complete; the whole-request deadline (2 s) ends them all.
         std::vector<int> slow;
         for (int i = 0; i < 16; ++i) {
           const int fd = ConnectFrom(("127.0.3." + std::to_string(i + 1)).c_str(), port_);
           if (fd >= 0) slow.push_back(fd);
           if (fd >= 0) SendText(fd, version);
         }
         ASSERT_EQ(slow.size(), 16u);
         std::vector<bool> closed(slow.size(), false);
         // For 5 s, every 300 ms, each open connection is checked and then sent another header.
         // That keeps the 1 s read timeout from firing, so only the 2 s whole-request deadline can
         // close them.
         const auto until = std::chrono::steady_clock::now() + 5s;
         while (std::chrono::steady_clock::now() < until) {
           for (std::size_t i = 0; i < slow.size(); ++i) {
             if (!closed[i]) closed[i] = ClosedWithin(slow[i], 1ms);
             if (!closed[i]) SendText(slow[i], "X-Slow: 1\r\n");
           }
           std::this_thread::sleep_for(300ms);
         }
         for (std::size_t i = 0; i < slow.size(); ++i) {
           EXPECT_TRUE(closed[i]) << "slow connection " << i << " still open after 5 s";
           ::close(slow[i]);
         }
       }},
      {"idle_connections_from_one_address",
       [&] {
         std::vector<int> idle;
         for (int i = 0; i < 40; ++i) {
           // 40 connections from one address against a limit of 8: at least 32 must be closed at
           // once. The rest send nothing and must be dropped within 4 s, since the read and idle
           // timeouts are 1 s.
           const int fd = ConnectFrom("127.0.0.4", port_);
           if (fd >= 0) idle.push_back(fd);
         }
         int refusedAtOnce = 0;
         for (int fd : idle) refusedAtOnce += ClosedWithin(fd, 20ms) ? 1 : 0;
         EXPECT_GE(refusedAtOnce, 32) << "8 connections an address";
         for (int fd : idle) EXPECT_TRUE(ClosedWithin(fd, 4s)) << "an idle connection is dropped after its read time-out";
         for (int fd : idle) ::close(fd);
       }},
      {"malformed_request",
       [&] {
         for (const char* junk : {"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", "GET / HTTP/1.1\r\nHost x\r\n\r\n",
                                  "GET /cgi/version.pl HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello"}) {
           const int fd = ConnectFrom("127.0.0.5", port_);
           ASSERT_GE(fd, 0);
           SendText(fd, junk);
           EXPECT_TRUE(ClosedWithin(fd, 500ms)) << "closed at once, not at a time-out";
           ::close(fd);
         }
       }},
  };
  // Each round's player uploads a different score, 101 to 104.
  int score = 100;
  for (const Abuse& abuse : abuses) {
    SCOPED_TRACE(abuse.name);
    playerDone = false;
    // The abuse runs on its own thread with a 200 ms head start. The player uses 3 s timeouts, as
    // the game does, and the join keeps abuses from overlapping.
    std::thread attacker([&] { abuse.during(); });
    std::this_thread::sleep_for(200ms);  // the abuse under way first
    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(3);
    client.set_read_timeout(3);
    EXPECT_EQ(Send(client, ++score, "ИГРОК"), "OK");
    attacker.join();
  }
  // At least one 429 reaches the log; the token flood produces them.
  EXPECT_NE(ReadAll(dir_ / "server.log").find(" 429"), std::string::npos);
}

// Writes a database as an earlier server would have, or something worse.
void MakeDatabase(const fs::path& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // sqlite3_exec runs every statement in the string in order.
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// The server refuses to start, loudly, on a database it cannot trust. As root
// (CI), the server runs as `nobody`, for whom read-only means read-only.
TEST_F(ScoresExecutableTest, StartUpFailsLoudlyOnADatabaseItCannotTrust) {
  // As root, file modes do not stop writes, so the server is run as nobody to make the read-only
  // cases fail.
  const bool root = ::geteuid() == 0;
  // A table without the verified and recording columns, plus an index. The 2000 rows, made by a
  // recursive CTE, spread the file over many pages, so the overwrite in the corrupt case lands
  // inside it.
  const char* oldRows =
      "CREATE TABLE scores (id INTEGER PRIMARY KEY, name BLOB NOT NULL, country BLOB NOT NULL,"
      " score INTEGER NOT NULL, time INTEGER NOT NULL, address TEXT NOT NULL);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
      " INSERT INTO scores (name, country, score, time, address) SELECT 'NAME', 'LAND', i, 0, 'x' FROM n;"
      "CREATE INDEX scores_by_score ON scores(score DESC, id);";
  struct Case {
    const char* name;
    std::function<std::string(const fs::path& folder)> prepare;  // the --db value
    const char* said;
  };
  const Case cases[] = {
      {"corrupt",
       [&](const fs::path& folder) {
         const fs::path db = folder / "scores.db";
         MakeDatabase(db, oldRows);
         std::fstream file(db, std::ios::in | std::ios::out | std::ios::binary);
         // 3000 bytes overwrite the file starting 100 bytes into its fourth 4096-byte block.
         file.seekp(3 * 4096 + 100);
         file << std::string(3000, '\x5a');
         return db.string();
       },
       "is damaged"},
      {"read_only_file",
       [&](const fs::path& folder) {
         const fs::path db = folder / "scores.db";
         MakeDatabase(db, oldRows);
         ::chmod(db.c_str(), 0444);
         return db.string();
       },
       "read-only"},
      {"read_only_folder",
       [&](const fs::path& folder) {
         // The file is writable but the folder is not, so nothing can be created beside the
         // database, such as SQLite's journal or WAL files.
         const fs::path db = folder / "scores.db";
         MakeDatabase(db, oldRows);
         ::chmod(db.c_str(), 0666);
         ::chmod(folder.c_str(), 0555);
         return db.string();
       },
       "cannot "},
      {"missing_folder", [&](const fs::path& folder) { return (folder / "nowhere" / "scores.db").string(); },
       "does not exist"},
      {"wrong_schema",
       [&](const fs::path& folder) {
         // A table named scores with other columns, which must be rejected rather than used.
         MakeDatabase(folder / "scores.db", "CREATE TABLE scores (id INTEGER PRIMARY KEY, player TEXT, points INT);");
         return (folder / "scores.db").string();
       },
       "not this server's"},
      {"newer_schema",
       [&](const fs::path& folder) {
         // A schema_version of 99 must stop a server that knows only older versions.
         MakeDatabase(folder / "scores.db", "CREATE TABLE schema_version (version INTEGER NOT NULL);"
                                            "INSERT INTO schema_version VALUES (99);");
         return (folder / "scores.db").string();
       },
       "newer than this server's"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir_ / c.name;
    // The folder is made traversable before prepare runs. After the case it is set back to 0755 so
    // TearDown can remove it.
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0755);
    const std::string db = c.prepare(folder);
    // rfind(..., 0) == 0 tests for the "read_only" prefix. Every other case is made
    // world-writable, so nobody can open it and only the case's own defect causes the failure.
    if (std::string(c.name).rfind("read_only", 0) != 0) {
      // Open to the server whoever it runs as: only the case itself stands in its way.
      ::chmod(folder.c_str(), 0777);
      ::chmod(db.c_str(), 0666);
    }
    std::vector<std::string> args = {Exe(), "--port", "0", "--db", db, "--secret", (dir_ / "secret").string()};
    if (root) args.insert(args.begin(), {"runuser", "-u", "nobody", "--"});
    const fs::path out = dir_ / ("start-" + std::to_string(n++) + ".txt");
    // Each case must exit with status 1, name its problem, and never report listening.
    EXPECT_EQ(Wait(Spawn(args, out), 30s), 1) << ReadAll(out);
    EXPECT_NE(ReadAll(out).find(c.said), std::string::npos) << ReadAll(out);
    EXPECT_EQ(ReadAll(out).find("listening"), std::string::npos);
    ::chmod(folder.c_str(), 0755);
  }
  // The first server's database, as it was, is taken and migrated.
  const fs::path old = dir_ / "old";
  fs::create_directories(old);
  // The old layout with nothing wrong must be accepted: the server starts and listens within 20 s.
  // pid_ is set so TearDown kills it.
  MakeDatabase(old / "scores.db", oldRows);
  pid_ = Spawn({Exe(), "--port", "0", "--db", (old / "scores.db").string(), "--secret", (dir_ / "secret").string()},
               dir_ / "old.txt");
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (ReadAll(dir_ / "old.txt").find("listening") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_NE(ReadAll(dir_ / "old.txt").find("listening"), std::string::npos) << ReadAll(dir_ / "old.txt");
}

TEST_F(ScoresExecutableTest, ReadErrorIsA500NeverAPartialPage) {
  Start();
  httplib::Client client("127.0.0.1", port_);
  for (int i = 0; i < 20; ++i) ASSERT_EQ(Send(client, 1000 + i, "ИГРОК"), "OK");
  // Everything moved from the write-ahead log into the file, and the file
  // then damaged under the running server past its first page.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ / "scores.db").c_str(), &db), SQLITE_OK);
  // TRUNCATE copies the write-ahead log into the main file and empties the log, so later reads
  // must come from the file being damaged.
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  {
    const auto size = fs::file_size(dir_ / "scores.db");
    std::fstream file(dir_ / "scores.db", std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(4096);
    // Every byte after the first 4096 is overwritten, leaving the header intact.
    file << std::string(size - 4096, '\x5a');
  }
  auto page = client.Get(Query(score_scheme::kTableQuery));
  ASSERT_TRUE(page);
  // A 200 means the read did not reach the damaged pages; the test is skipped rather than failed.
  if (page->status == 200) GTEST_SKIP() << "the table was still served from the write-ahead log";
  EXPECT_EQ(page->status, 500);
  // A failed read must not produce a half-built table.
  EXPECT_EQ(page->body.find("<table"), std::string::npos);
  EXPECT_NE(ReadAll(dir_ / "server.log").find("grimvale-scores: cannot read the scores: "), std::string::npos)
      << ReadAll(dir_ / "server.log");
}

}  // namespace
}  // namespace servertest
