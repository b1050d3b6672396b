// Scores proved by their recordings: a game played by the headless runner to
// a new high score is uploaded the classic way, its recording posted with the
// upload's token, replayed by grimvale-verify on the server's pool, and the
// score marked verified; forged recordings leave the classic score as it was.
// The table ranks verified scores, "&all" shows every one unless the operator
// requires verified scores, and a verified score's recording downloads as the
// demo the runner plays.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "data/settings.h"
#include "online/recording.h"
#include "tests/e2e/dump_reading.h"
#include "tests/e2e/scored_game.h"
#include "server/store_schema.h"
#include "tests/server/process_helpers.h"
#include "tests/server/server_fixture.h"

namespace servertest {
namespace {

using e2etest::IntAfter;
using e2etest::Slurp;

// The game of the recording: the shared scored game (tests/e2e/scored_game.h).
constexpr long kFrames = e2etest::kScoredGameFrames;
const char* const kNameUtf8 = "ЙЦУ";

// The recordings are made once for every test of this file.
struct Recordings {
  fs::path dir;
  std::string honest;  // the game above
  std::string other;   // another game, which never reaches a record
  std::int64_t score = 0;
  std::string why;  // why there are none

  static Recordings& Get() {
    static Recordings r;
    return r;
  }
  ~Recordings() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

 private:
  Recordings() {
    Recordings& r = *this;
    r.dir = FreshFolder("replays");
    fs::create_directories(r.dir / "game");
    for (const char* sub : {"data", "sound", "wdata", "en"}) {
      const fs::path from = fs::path(GRIMVALE_GAME_DIR) / sub;
      if (fs::exists(from)) fs::copy(from, r.dir / "game" / sub, fs::copy_options::recursive);
    }
    // A table any score beats: the game over asks for a name.
    TRecords low = DefaultRecords();
    for (TRecordEntry& e : low.entries) e.score = -1;
    const auto bytes = EncodeRecords(low);
    std::ofstream(r.dir / "game" / "data" / "records.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::ofstream(r.dir / "play.txt") << e2etest::ScoredGameScript();
    std::ofstream(r.dir / "other.txt") << "20 tap 28\n30 press 205\n";
    auto run = [&](const std::string& args) {
      const std::string cmd = "cd \"" + r.dir.string() + "\" && \"" + GRIMVALE_GAME_DIR +
                              "/grimvale-headless\" --game-dir game " + args + " >runner.out 2>runner.err";
      return std::system(cmd.c_str()) == 0;
    };
    if (!run("--seed 5 --frames " + std::to_string(kFrames) + " --script play.txt --save-recording game.rec --dump " +
             std::to_string(kFrames) + ":end.json") ||
        !run("--seed 6 --frames 900 --script other.txt --save-recording other.rec")) {
      r.why = "the headless runner failed: " + Slurp(r.dir / "runner.err");
      return;
    }
    r.honest = Slurp(r.dir / "game.rec");
    r.other = Slurp(r.dir / "other.rec");
    r.score = IntAfter(Slurp(r.dir / "end.json"), "score");
  }
};

std::string ReplayTarget(const std::string& token) {
  std::string escaped;
  for (unsigned char c : token) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%%%02X", c);
    escaped += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : std::string(hex);
  }
  return std::string(score_scheme::kReplayPath) + "?" + score_scheme::kReplayQuery + escaped;
}

class ReplayTest : public ServiceTest {
 protected:
  void SetUp() override {
    const Recordings& r = Recordings::Get();
    if (!r.why.empty()) GTEST_SKIP() << r.why;
    config_.verifier = std::string(GRIMVALE_GAME_DIR) + "/grimvale-verify";
    config_.gameDir = (r.dir / "game").string();
    config_.replayWorkers = 2;
    ServiceTest::SetUp();
  }

  struct Sent {
    std::int64_t id = 0;
    scores::Reply reply;  // the recording's
  };
  // The classic upload of `score` by `name` and then its recording, as the game sends them.
  Sent UploadWithRecording(std::int64_t score, const std::string& recording, const std::string& nameUtf8 = kNameUtf8) {
    Sent sent;
    const std::string token = Token();
    const std::string letters = score_scheme::PackLetters(
        score_scheme::BuildPayload(static_cast<std::int32_t>(score), Utf8ToCp866(nameUtf8), "", token));
    const scores::Reply upload = Upload(letters);
    EXPECT_EQ(upload.body, "OK");
    for (const scores::Row& row : Rows()) sent.id = std::max(sent.id, row.id);
    sent.reply = Post(token, recording);
    return sent;
  }
  scores::Reply Post(const std::string& token, const std::string& body, const std::string& address = "10.0.0.1") {
    scores::Request request{"POST", ReplayTarget(token), address, "", body};
    return service_->Handle(request);
  }
  void Settle() { ASSERT_TRUE(service_->WaitForReplays(std::chrono::seconds(120))); }
  scores::Row RowOf(std::int64_t id) {
    for (const scores::Row& row : Rows()) {
      if (row.id == id) return row;
    }
    ADD_FAILURE() << "no row " << id;
    return {};
  }
  bool Shows(const std::string& target, std::int64_t id) {
    const scores::Reply page = service_->Handle(target, "10.0.0.2");
    EXPECT_EQ(page.status, 200) << page.body;
    return page.body.find("data-id=\"" + std::to_string(id) + "\"") != std::string::npos;
  }
};

TEST_P(ReplayTest, TheGamesRecordingVerifiesItsScoreWhichIsRankedMarkedAndDownloadable) {
  const Recordings& r = Recordings::Get();
  const Sent honest = UploadWithRecording(r.score, r.honest);
  EXPECT_EQ(honest.reply.status, 200) << honest.reply.body;
  EXPECT_EQ(honest.reply.body, "OK");
  // A typed score with no recording: in the table, never ranked by default.
  const std::string typedToken = Token();
  ASSERT_EQ(Upload(score_scheme::PackLetters(
                       score_scheme::BuildPayload(99'999'999, Utf8ToCp866("ЧИТЕР"), "", typedToken)))
                .body,
            "OK");
  const std::int64_t typed = honest.id + 1;
  Settle();
  EXPECT_TRUE(RowOf(honest.id).verified);
  EXPECT_EQ(RowOf(honest.id).score, r.score);
  EXPECT_FALSE(RowOf(typed).verified);

  // One recording per upload, and none for a token that stored nothing.
  EXPECT_EQ(Post(Token(), r.honest).status, 409);
  const std::string table = Query(score_scheme::kTableQuery);
  EXPECT_TRUE(Shows(table, honest.id));
  EXPECT_FALSE(Shows(table, typed));
  EXPECT_TRUE(Shows(table + "&all", honest.id));
  EXPECT_TRUE(Shows(table + "&all", typed));
  EXPECT_TRUE(Shows(table + "&all&lang=en", typed));
  EXPECT_TRUE(Shows(table + "&lang=en&all", typed));
  EXPECT_TRUE(Shows("/", honest.id));
  EXPECT_FALSE(Shows("/", typed));
  const std::string page = service_->Handle(table + "&all", "10.0.0.2").body;
  EXPECT_NE(page.find("class=\"verified\""), std::string::npos);
  EXPECT_NE(page.find("href=\"/demo/" + std::to_string(honest.id) + ".demo\""), std::string::npos);
  EXPECT_EQ(page.find("href=\"/demo/" + std::to_string(typed) + ".demo\""), std::string::npos);

  // The download is the recording the game sent, which the runner plays.
  const scores::Reply demo = service_->Handle("/demo/" + std::to_string(honest.id) + ".demo", "10.0.0.2");
  EXPECT_EQ(demo.status, 200);
  EXPECT_EQ(demo.body, r.honest);
  EXPECT_EQ(demo.download, "grimvale-" + std::to_string(honest.id) + ".demo");
  for (const std::string& missing : {"/demo/" + std::to_string(typed) + ".demo", std::string("/demo/0.demo"),
                                     std::string("/demo/1x.demo"), std::string("/demo/.demo"),
                                     std::string("/demo/99999999999999999999.demo")}) {
    EXPECT_EQ(service_->Handle(missing, "10.0.0.2").status, 404) << missing;
  }

  // The operator who requires verified scores shows none other, "&all" or not.
  config_.requireVerified = true;
  Reopen();
  EXPECT_TRUE(Shows(table + "&all", honest.id));
  EXPECT_FALSE(Shows(table + "&all", typed));
}

TEST_P(ReplayTest, ForgedRecordingsLeaveTheClassicScoreUnverifiedAndAsItWas) {
  const Recordings& r = Recordings::Get();
  recording::Header header;
  std::vector<recording::Frame> frames;
  std::int64_t count = 0;
  std::string error;
  ASSERT_TRUE(recording::Read(r.honest, {}, header, count,
                              [&](const recording::Frame& f) {
                                frames.push_back(f);
                                return true;
                              },
                              error))
      << error;
  recording::Writer writer;
  writer.Start(header);
  for (std::size_t i = 0; i + 120 < frames.size(); ++i) writer.AddFrame(frames[i].clockStep, frames[i].events);
  const auto cutBytes = writer.Finish();
  const std::string cut(cutBytes.begin(), cutBytes.end());

  struct Case {
    const char* name;
    std::int64_t score;
    std::string recording;
    int status;  // the post's answer
  };
  const Case cases[] = {
      {"score edited", r.score + 100, r.honest, 200},
      {"frames cut", r.score, cut, 200},
      {"random bytes", r.score, "GVRC\x78\x9c not a stream at all", 200},
      {"another game's recording", r.score, r.other, 200},
      {"oversized", r.score, std::string(config_.maxRecording + 1, 'x'), 413},
      {"empty", r.score, "", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Sent sent = UploadWithRecording(c.score, c.recording);
    EXPECT_EQ(sent.reply.status, c.status) << sent.reply.body;
    Settle();
    const scores::Row row = RowOf(sent.id);
    EXPECT_FALSE(row.verified);
    EXPECT_EQ(row.score, c.score);
    EXPECT_EQ(service_->Handle("/demo/" + std::to_string(sent.id) + ".demo", "10.0.0.2").status, 404);
  }
}

TEST_P(ReplayTest, RecordingsAreRefusedClearlyAndNeverCostTheUploadsOneChance) {
  const Recordings& r = Recordings::Get();
  struct Case {
    const char* name;
    scores::Request request;
    int status;
  };
  const Case cases[] = {
      {"a GET", {"GET", ReplayTarget(Token()), "10.0.0.1", "", ""}, 405},
      {"no token", {"POST", std::string(score_scheme::kReplayPath) + "?prg=Grimvale", "10.0.0.1", "", "x"}, 400},
      {"a forged token", {"POST", ReplayTarget("0123456789abcdef"), "10.0.0.1", "", "x"}, 400},
      {"a broken escape", {"POST", ReplayTarget("") + "%4", "10.0.0.1", "", "x"}, 400},
      {"a token that stored nothing", {"POST", ReplayTarget(Token()), "10.0.0.1", "", "x"}, 409},
      {"a POST elsewhere", {"POST", Query(score_scheme::kVersionQuery), "10.0.0.1", "", "x"}, 405},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(service_->Handle(c.request).status, c.status) << c.name;
  }

  // The rate limit per address, like every other request's.
  config_.replaysPerMinute = 2;
  Reopen();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Post(Token(), "x", "10.9.9.9").status, i < 2 ? 409 : 429) << i;
  }

  // A full queue refuses at once, and the refused upload may send again.
  config_.replaysPerMinute = 1000;
  config_.replayWorkers = 1;
  config_.replayQueue = 1;
  Reopen();
  std::vector<std::string> refused;
  std::vector<std::int64_t> ids;
  for (int i = 0; i < 4; ++i) {
    const std::string token = Token();
    ASSERT_EQ(Upload(score_scheme::PackLetters(score_scheme::BuildPayload(
                         static_cast<std::int32_t>(r.score), Utf8ToCp866(kNameUtf8), "", token)))
                  .body,
              "OK");
    const scores::Reply reply = Post(token, r.honest);
    if (reply.status == 503) refused.push_back(token);
    EXPECT_TRUE(reply.status == 200 || reply.status == 503) << reply.body;
  }
  EXPECT_FALSE(refused.empty()) << "four recordings at once fit a pool of one worker and one place";
  Settle();
  for (const std::string& token : refused) {
    EXPECT_EQ(Post(token, r.honest).status, 200);
    Settle();
  }
  for (const scores::Row& row : Rows()) EXPECT_TRUE(row.verified) << row.id;
}

// A database of the first schema version, scores and a redeemed token in it,
// is migrated: its scores stay, unverified and unranked, and an upload made
// before the migration takes no recording.
TEST_P(ReplayTest, AVersionOneDatabaseIsMigratedWithItsScoresUnverified) {
  const std::string v1 = std::string(GetParam()) == "sqlite" ? scores::kSqliteMigrations[0].sql : scores::kPostgresMigrations[0].sql;
  const std::string rows =
      v1 + "INSERT INTO schema_version (version) VALUES (1);"
           "INSERT INTO scores (name, country, score, time, address) VALUES ('NAME', 'LAND', 700, 0, 'x');"
           "INSERT INTO redeemed (token, expires) VALUES ('old', 9999999999);";
  std::string db;
  if (std::string(GetParam()) == "sqlite") {
    db = (dir_ / "v1.db").string();
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(handle, rows.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(handle);
    sqlite3_close(handle);
  } else {
    db = PgCluster::Get().FreshDatabase();
    PGconn* c = PQconnectdb(db.c_str());
    PGresult* r = PQexec(c, rows.c_str());
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
  }
  config_.db = db;
  Reopen();
  const std::vector<scores::Row> all = Rows();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].score, 700);
  EXPECT_FALSE(all[0].verified);
  std::vector<scores::Row> ranked;
  std::string error;
  EXPECT_TRUE(service_->Scores().Ranked(10, true, ranked, error)) << error;
  EXPECT_TRUE(ranked.empty());
  scores::Row row;
  EXPECT_FALSE(service_->Scores().ClaimReplay("old", row, error));
  EXPECT_TRUE(error.empty()) << error;
  // And the migrated database takes new uploads and their recordings.
  const Sent sent = UploadWithRecording(Recordings::Get().score, Recordings::Get().honest);
  EXPECT_EQ(sent.reply.status, 200) << sent.reply.body;
  Settle();
  EXPECT_TRUE(RowOf(sent.id).verified);
}

// The whole way over HTTP to a real grimvale-scores: the game's version query,
// upload and recording; the table page then shows the score verified, a typed
// score only under "&all", and the recording downloads as a demo.
TEST(ReplayServerTest, RecordUploadVerifiedEndToEnd) {
  const Recordings& r = Recordings::Get();
  if (!r.why.empty()) GTEST_SKIP() << r.why;
  const fs::path dir = FreshFolder("replay-server");
  const pid_t pid = Spawn({std::string(GRIMVALE_GAME_DIR) + "/grimvale-scores", "--port", "0", "--db",
                           (dir / "scores.db").string(), "--secret", (dir / "secret").string(), "--game-dir",
                           (r.dir / "game").string()},
                          dir / "server.log");
  ASSERT_GT(pid, 0);
  const int port = ListeningPort(dir / "server.log");
  ASSERT_GT(port, 0) << ReadAll(dir / "server.log");
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(30);

  auto version = client.Get(Query(score_scheme::kVersionQuery));
  ASSERT_TRUE(version);
  const std::string token = score_scheme::HandedOutValue(version->body);
  auto upload = client.Get(UploadTarget(score_scheme::PackLetters(score_scheme::BuildPayload(
      static_cast<std::int32_t>(r.score), Utf8ToCp866(kNameUtf8), "", token))));
  ASSERT_TRUE(upload);
  ASSERT_EQ(upload->body, "OK");
  auto sent = client.Post(ReplayTarget(token), r.honest, "application/octet-stream");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->status, 200);
  EXPECT_EQ(sent->body, "OK");
  EXPECT_EQ(GameUpload(client, 99'999'999, "ЧИТЕР"), "OK");
  // A body anywhere else ends the connection.
  httplib::Client other("127.0.0.1", port);
  auto stray = other.Post("/", std::string(100, 'x'), "application/octet-stream");
  EXPECT_TRUE(!stray || stray->status >= 400);

  const std::string table = Query(score_scheme::kTableQuery);
  std::string page;
  for (int i = 0; i < 600 && page.find("class=\"verified\"") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto got = client.Get(table);
    if (got) page = got->body;
  }
  EXPECT_NE(page.find("class=\"verified\""), std::string::npos) << ReadAll(dir / "server.log");
  EXPECT_NE(page.find(">" + std::to_string(r.score) + "<"), std::string::npos);
  EXPECT_EQ(page.find("99999999"), std::string::npos);
  auto all = client.Get(table + "&all");
  ASSERT_TRUE(all);
  EXPECT_NE(all->body.find("99999999"), std::string::npos);
  auto demo = client.Get("/demo/1.demo");
  ASSERT_TRUE(demo);
  EXPECT_EQ(demo->status, 200);
  EXPECT_EQ(demo->body, r.honest);
  EXPECT_EQ(demo->get_header_value("Content-Disposition"), "attachment; filename=\"grimvale-1.demo\"");

  kill(pid, SIGTERM);
  EXPECT_EQ(Wait(pid, std::chrono::seconds(20)), 0);
  EXPECT_NE(ReadAll(dir / "server.log").find("score 1 verified"), std::string::npos);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(Stores, ReplayTest, ::testing::Values("sqlite", "postgresql"), StoreName);

}  // namespace
}  // namespace servertest
