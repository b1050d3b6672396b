// The score server: answers the game's version query and score upload and
// serves the online table page, all on GET "/cgi/version.pl". Scores live in
// SQLite; tokens handed out by the version query live in memory.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace scores {

using Clock = std::chrono::steady_clock;

struct Config {
  std::string bind = "127.0.0.1";
  int port = 8080;  // 0: any free port
  std::string db = "scores.db";
  std::chrono::seconds tokenLifetime{600};
  int uploadsPerMinute = 30;  // per client address
  std::size_t maxTokens = 100'000;
  std::size_t maxTarget = 1024;  // path and query, bytes
  bool log = true;
};

// One checked upload.
struct Upload {
  std::string name;     // code page 866, shifted back
  std::string country;  // code page 866, shifted back
  std::int64_t score = 0;
  std::string token;
};

// Decodes the letters of an upload and checks every field; on failure `error`
// says why (a short reason for the "ERROR" reply).
bool DecodeUpload(std::string_view letters, Upload& out, std::string& error);

struct Row {
  std::string name;
  std::string country;
  std::int64_t score = 0;
  std::int64_t time = 0;  // Unix seconds
};

// The table page: a complete UTF-8 HTML page of the rows, best first.
std::string TablePage(const std::vector<Row>& rows);

// The scores database: one connection, used under its own lock.
class Store {
 public:
  ~Store();
  bool Open(const std::string& path, std::string& error);
  bool Add(const Upload& upload, std::int64_t time, const std::string& address);
  std::vector<Row> Top(int count);
  std::int64_t Count();

 private:
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* top_ = nullptr;
  sqlite3_stmt* count_ = nullptr;
};

// Single-use tokens with an expiry.
class TokenBook {
 public:
  TokenBook(Clock::duration lifetime, std::size_t capacity) : lifetime_(lifetime), capacity_(capacity) {}
  // A fresh token, or "" when the book is full of unexpired tokens.
  std::string Issue(Clock::time_point now);
  // True once for a token issued and not expired; it is then used up.
  bool Redeem(const std::string& token, Clock::time_point now);

 private:
  std::mutex mutex_;
  Clock::duration lifetime_;
  std::size_t capacity_;
  std::unordered_map<std::string, Clock::time_point> expiry_;
};

// At most `perMinute` events per key in any minute (0: no limit).
class RateLimiter {
 public:
  explicit RateLimiter(int perMinute) : perMinute_(perMinute) {}
  bool Allow(const std::string& key, Clock::time_point now);

 private:
  std::mutex mutex_;
  int perMinute_;
  std::unordered_map<std::string, std::deque<Clock::time_point>> events_;
  Clock::time_point lastSweep_{};
};

struct Reply {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
};

// Everything but the sockets: tests drive it directly, the HTTP front end
// hands it each request's raw target and the client's address.
class Service {
 public:
  explicit Service(const Config& config);
  bool Open(std::string& error);
  Reply Handle(const std::string& target, const std::string& address);
  Store& Scores() { return store_; }

  // Overridable clocks for tests.
  std::function<Clock::time_point()> now = [] { return Clock::now(); };
  std::function<std::int64_t()> wallTime;

 private:
  Reply Version();
  Reply Receive(std::string_view letters, const std::string& address);
  Reply Table();

  Config config_;
  Store store_;
  TokenBook tokens_;
  RateLimiter uploads_;
};

// The HTTP front end over a Service.
class Server {
 public:
  explicit Server(const Config& config);
  ~Server();
  // Opens the database and binds the socket; false with a reason on failure.
  bool Open(std::string& error);
  int Port() const { return port_; }
  // Serves until Stop (from any thread).
  void Run();
  void Stop();
  Service& Core() { return service_; }

 private:
  struct Http;
  Config config_;
  Service service_;
  std::unique_ptr<Http> http_;
  int port_ = 0;
  std::atomic<bool> runEntered_{false};
  std::atomic<bool> runExited_{false};
  std::atomic<bool> stopRequested_{false};
};

}  // namespace scores
