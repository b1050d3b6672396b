// A score server core on a fresh database in a temp folder, and the helpers to
// build uploads the way the game does.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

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

class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = FreshFolder("scores");
    config_.db = (dir_ / "scores.db").string();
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

  // A version query's handed-out token, read the way the game reads it.
  std::string Token(const std::string& address = "10.0.0.1") {
    const scores::Reply reply = service_->Handle(Query(score_scheme::kVersionQuery), address);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body.substr(0, 2), "OK");
    return score_scheme::HandedOutValue(reply.body);
  }
  // The letters of an upload as the game packs it, with a fresh token.
  std::string Letters(std::int32_t score, const std::string& nameUtf8, const std::string& countryUtf8 = "РОССИЯ") {
    return score_scheme::PackLetters(
        score_scheme::BuildPayload(score, Utf8ToCp866(nameUtf8), Utf8ToCp866(countryUtf8), Token()));
  }
  scores::Reply Upload(const std::string& letters, const std::string& address = "10.0.0.1") {
    return service_->Handle(UploadTarget(letters), address);
  }

  fs::path dir_;
  scores::Config config_;
  scores::Clock::time_point now_{};
  std::unique_ptr<scores::Service> service_;
};

}  // namespace servertest
