// The score server: answers the game's version query and score upload and
// serves the online table page, all on GET "/cgi/version.pl", plus the game's
// own landing page at "/" and "/healthz" for a load balancer. Scores, redeemed
// tokens and request counters live in a Store (SQLite or PostgreSQL); tokens
// are signed, so a stranger has no table to fill.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/store.h"
#include "server/tokens.h"

namespace scores {

struct Config {
  std::string bind = "127.0.0.1";
  int port = 8080;  // 0: any free port
  std::string db = "scores.db";
  std::string secretFile = "grimvale-scores.secret";
  std::string screenshot;  // a PNG for the landing page; "" shows none
  std::int64_t tokenLifetime = 600;  // seconds
  // Requests per address in one minute (0: no limit, for benchmarks only).
  int uploadsPerMinute = 30;
  int versionsPerMinute = 60;
  int pagesPerMinute = 120;  // the table, the landing page, its picture, /healthz
  std::size_t maxTarget = 1024;  // path and query, bytes
  int dbConnections = 4;         // PostgreSQL's pool
  // Connections: caps, and the deadlines that keep slow clients from holding any.
  int maxConnections = 1000;
  int maxConnectionsPerAddress = 16;
  int requestMs = 10'000;  // the whole request, from its first byte awaited
  int readMs = 5'000;      // each read
  int idleMs = 5'000;      // a kept-alive connection between requests
  int workers = 8;         // threads that answer requests (the store's calls block)
  std::string trustedProxy;  // its X-Real-IP names the client
  bool log = true;
  // Recordings that prove scores: grimvale-verify replays each in a child
  // process on a pool of its own ("": recordings are refused).
  std::string verifier;
  std::string gameDir;           // the game folder the verifier reads ("": beside it)
  int replayWorkers = 2;         // replays at once
  std::size_t replayQueue = 32;  // recordings waiting; more are refused
  int replaysPerMinute = 30;     // recordings from one address a minute
  std::size_t maxRecording = 4u << 20;
  std::int64_t maxFrames = 0;    // frames one replay may run (0: the verifier's own limit)
  double replayCpuSeconds = 10;
  // Unverified scores are never shown, not even with "&all".
  bool requireVerified = false;
};

// Decodes the letters of an upload and checks every field; on failure `error`
// says why (a short reason for the "ERROR" reply).
bool DecodeUpload(std::string_view letters, Upload& out, std::string& error);

enum class Lang { kRu, kEn };
// The page language: "&lang=" in the query wins, then the browser's first
// choice in Accept-Language; Russian unless that is English.
Lang PickLang(std::string_view acceptLanguage);

// The table page: a complete UTF-8 HTML page of the rows, best first; `all`
// when it shows unverified scores too.
std::string TablePage(const std::vector<Row>& rows, Lang lang = Lang::kRu, bool all = false);
// The game's landing page: what it is, a picture, where to get it, the best ten.
std::string LandingPage(const std::vector<Row>& best, bool screenshot, Lang lang);

// The rate limits' key for an address: an IPv6 address counts by its /64,
// which is what one subscriber gets.
std::string ClientKey(const std::string& address);
// Outside text as it goes into a log line: printable ASCII, at most 300 bytes.
std::string Printable(std::string_view text);
// An address as it goes into a URL or a log line: IPv6 in brackets.
std::string HostForUrl(const std::string& address);

struct Request {
  std::string method = "GET";
  std::string target;
  std::string address;
  std::string acceptLanguage;
  std::string body;  // a POST's
};

struct Reply {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  std::string note;  // added to the request's log line
  std::string download;  // a file name: the body is an attachment
};

class ReplayPool;
struct ReplayJob;

// Everything but the sockets: tests drive it directly, the HTTP front end
// hands it each request's raw target and the client's address.
class Service {
 public:
  explicit Service(const Config& config);
  ~Service();
  // Opens and checks the store, reads the secret and the picture.
  bool Open(std::string& error);
  Reply Handle(const Request& request);
  Reply Handle(const std::string& target, const std::string& address, const std::string& acceptLanguage = "") {
    return Handle(Request{"GET", target, address, acceptLanguage, ""});
  }
  Store& Scores() { return *store_; }
  // Waits up to `limit` until every recording taken has been replayed; false
  // when some are still waiting or running.
  bool WaitForReplays(std::chrono::milliseconds limit);
  TokenSigner& Signer() { return signer_; }

  // The wall clock in Unix seconds; tests set their own.
  std::function<std::int64_t()> wallTime;

 private:
  enum class Kind { kVersion, kUpload, kReplay, kPage };
  bool Allowed(Kind kind, const std::string& address, Reply& refusal);
  Reply Version();
  Reply Receive(std::string_view letters, const std::string& address);
  void Replay(ReplayJob& job);
  Reply TakeRecording(std::string_view escapedToken, const std::string& body);
  Reply Demo(std::string_view name);
  Reply Table(Lang lang, bool all);
  Reply Landing(Lang lang);
  Reply Health();
  Reply StoreFailed(const char* what, const std::string& cause);
  void PurgeNow();

  Config config_;
  std::unique_ptr<Store> store_;
  TokenSigner signer_;
  MinuteCounter local_;
  std::string screenshot_;
  std::atomic<std::int64_t> lastPurge_{0};
  std::unique_ptr<ReplayPool> replays_;  // last: its workers use the store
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

  struct Http;  // the sockets' side, in the front end's file

 private:
  Config config_;
  Service service_;
  std::unique_ptr<Http> http_;
  int port_ = 0;
};

}  // namespace scores
