// A score server core on a fresh store (a SQLite file in a temp folder, or a
// fresh database in a throwaway PostgreSQL cluster), and the helpers to build
// uploads the way the game does.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "core/cp866.h"
#include "online/score_scheme.h"
#include "server/score_server.h"

namespace servertest {

namespace fs = std::filesystem;

inline fs::path FreshFolder(const std::string& what) {
  static int counter = 0;
  const fs::path dir =
      fs::temp_directory_path() / ("grimvale-" + what + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

inline std::string Query(const char* query) { return std::string(score_scheme::kPath) + "?" + query; }
inline std::string UploadTarget(const std::string& letters) { return Query(score_scheme::kUploadQuery) + letters; }

// The game's two requests for one score; the upload's answer.
inline std::string GameUpload(httplib::Client& client, std::int32_t score, const std::string& nameUtf8,
                              const std::string& countryUtf8 = "РУСЬ") {
  auto version = client.Get(Query(score_scheme::kVersionQuery));
  if (!version) return "no answer";
  const std::string letters = score_scheme::PackLetters(score_scheme::BuildPayload(
      score, Utf8ToCp866(nameUtf8), Utf8ToCp866(countryUtf8), score_scheme::HandedOutValue(version->body)));
  auto upload = client.Get(UploadTarget(letters));
  return upload ? upload->body : "no answer";
}

// One PostgreSQL cluster for this test process, started on first use by the
// project's script and stopped when the process ends.
class PgCluster {
 public:
  static PgCluster& Get() {
    static PgCluster cluster;
    return cluster;
  }
  bool Ready() const { return !uri_.empty(); }
  const std::string& Why() const { return why_; }
  // A URI of a database made fresh for the caller.
  std::string FreshDatabase() {
    const std::string name = "t" + std::to_string(databases_++);
    PGconn* c = PQconnectdb(uri_.c_str());
    PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
    const bool made = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    PQfinish(c);
    if (!made) return "";
    std::string uri = uri_;
    uri.replace(uri.find("/postgres?"), 10, "/" + name + "?");
    return uri;
  }
  ~PgCluster() {
    if (!dir_.empty()) std::system((Script() + " stop " + dir_.string() + " >/dev/null 2>&1").c_str());
  }

 private:
  static std::string Script() { return std::string(GRIMVALE_SOURCE_DIR) + "/scripts/pg-cluster.sh"; }
  PgCluster() {
    dir_ = fs::temp_directory_path() / ("grimvale-pg-" + std::to_string(::getpid()));
    const std::string command = Script() + " start " + dir_.string() + " 2>&1";
    FILE* out = ::popen(command.c_str(), "r");
    std::string text;
    char buffer[512];
    while (out && std::fgets(buffer, sizeof buffer, out)) text += buffer;
    const int status = out ? ::pclose(out) : -1;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    if (status == 0 && text.rfind("postgresql://", 0) == 0) {
      uri_ = text;
    } else {
      why_ = "no PostgreSQL cluster: " + text;
    }
  }
  fs::path dir_;
  std::string uri_;
  std::string why_;
  int databases_ = 0;
};

// The name of a store for the parameterised tests.
inline std::string StoreName(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

// A service on a store of the test's parameter: "sqlite" or "postgresql".
class ServiceTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir_ = FreshFolder("scores");
    config_.db = (dir_ / "scores.db").string();
    if (std::string(GetParam()) == "postgresql") {
      PgCluster& pg = PgCluster::Get();
      if (!pg.Ready()) GTEST_SKIP() << pg.Why();
      config_.db = pg.FreshDatabase();
      ASSERT_FALSE(config_.db.empty());
    }
    config_.secretFile = (dir_ / "secret").string();
    config_.log = false;
    Reopen();
  }
  void TearDown() override {
    service_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void Reopen() {
    service_.reset();
    service_ = std::make_unique<scores::Service>(config_);
    std::string error;
    ASSERT_TRUE(service_->Open(error)) << error;
  }

  // A version query's handed-out token, read the way the game reads it. Each
  // comes from an address of its own unless one is given, so that the limit
  // on version queries holds no test back.
  std::string Token(scores::Service& service, std::string address = "") {
    if (address.empty()) address = "10.1." + std::to_string(tokens_ / 250) + "." + std::to_string(tokens_ % 250 + 1);
    ++tokens_;
    const scores::Reply reply = service.Handle(Query(score_scheme::kVersionQuery), address);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body.substr(0, 2), "OK");
    return score_scheme::HandedOutValue(reply.body);
  }
  std::string Token() { return Token(*service_); }
  // The letters of an upload as the game packs it, with a fresh token.
  std::string Letters(std::int32_t score, const std::string& nameUtf8, const std::string& countryUtf8 = "РОССИЯ",
                      scores::Service* from = nullptr) {
    return score_scheme::PackLetters(score_scheme::BuildPayload(score, Utf8ToCp866(nameUtf8), Utf8ToCp866(countryUtf8),
                                                                Token(from ? *from : *service_)));
  }
  scores::Reply Upload(const std::string& letters, const std::string& address = "10.0.0.1") {
    return service_->Handle(UploadTarget(letters), address);
  }
  std::vector<scores::Row> Rows(int count = 100) {
    std::vector<scores::Row> rows;
    std::string error;
    EXPECT_TRUE(service_->Scores().Top(count, rows, error)) << error;
    return rows;
  }
  std::int64_t Count() {
    std::string error;
    return service_->Scores().Count(error);
  }

  fs::path dir_;
  scores::Config config_;
  std::unique_ptr<scores::Service> service_;
  int tokens_ = 0;
};

}  // namespace servertest
