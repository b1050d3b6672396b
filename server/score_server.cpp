#include "server/score_server.h"

#include <httplib.h>
#include <sqlite3.h>
#include <sys/random.h>
#include <sys/socket.h>

#include <cstdio>
#include <ctime>
#include <thread>

#include "core/cp866.h"
#include "online/score_scheme.h"

namespace scores {

namespace {

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

bool TakeField(std::string_view field, std::string_view key, std::string_view& value) {
  if (field.substr(0, key.size()) != key) return false;
  value = field.substr(key.size());
  return true;
}

// A name or a country as the game can type it: up to 10 printable code page
// 866 characters. Either may be empty: the record entry lets the player leave
// them blank (a new player's country is empty), and refusing would show that
// player "cannot reach the server" on every try.
bool GoodText(const std::string& text) {
  if (text.size() > score_scheme::kMaxTextLength) return false;
  for (char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x20 || b == 0x7F || Cp866ToCodePoint(b) == 0xFFFD) return false;
  }
  return true;
}

bool ParseScore(std::string_view digits, std::int64_t& score) {
  if (digits.empty() || digits.size() > 8) return false;
  if (digits.size() > 1 && digits[0] == '0') return false;
  std::int64_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > score_scheme::kMaxScore) return false;
  score = v;
  return true;
}

bool GoodToken(std::string_view token) {
  if (token.empty() || token.size() > 64) return false;
  for (char c : token) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string Date(std::int64_t unixSeconds) {
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  return text;
}

std::string NewToken() {
  unsigned char bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  static const char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token.push_back(kHex[b >> 4]);
    token.push_back(kHex[b & 15]);
  }
  return token;
}

Reply Error(int status, const std::string& reason) { return {status, "text/plain; charset=utf-8", "ERROR " + reason}; }

// Request lines are logged as printable ASCII only, and not too long: the
// target comes straight from the client.
std::string Printable(std::string_view text) {
  std::string out;
  for (char c : text.substr(0, 300)) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      out.push_back(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      out += hex;
    }
  }
  if (text.size() > 300) out += "...";
  return out;
}

}  // namespace

bool DecodeUpload(std::string_view letters, Upload& out, std::string& error) {
  const std::optional<std::string> payload = score_scheme::UnpackLetters(letters);
  if (!payload || payload->empty()) {
    error = "bad letters";
    return false;
  }
  const std::vector<std::string_view> fields = Split(*payload, '|');
  std::string_view type, name, score, key, token, country, padding;
  if (fields.size() != 7 || !TakeField(fields[0], "type=", type) || !TakeField(fields[1], "name=", name) ||
      !TakeField(fields[2], "score=", score) || !TakeField(fields[3], "key=", key) ||
      !TakeField(fields[4], "p=", token) || !TakeField(fields[5], "add=", country) ||
      !TakeField(fields[6], "z=", padding) || type != "0") {
    error = "bad fields";
    return false;
  }
  const std::size_t unpadded = payload->size() - padding.size();
  const std::size_t needed = unpadded % 5 == 0 ? 0 : 5 - unpadded % 5;
  if (padding.size() != needed || padding.find_first_not_of('0') != std::string_view::npos) {
    error = "bad padding";
    return false;
  }
  if (key != std::string_view(&score_scheme::kKeyCode, 1)) {
    error = "bad key";
    return false;
  }
  if (!ParseScore(score, out.score)) {
    error = "bad score";
    return false;
  }
  out.name = score_scheme::Shift(name, -score_scheme::kShift);
  if (!GoodText(out.name)) {
    error = "bad name";
    return false;
  }
  out.country = score_scheme::Shift(country, -score_scheme::kShift);
  if (!GoodText(out.country)) {
    error = "bad country";
    return false;
  }
  if (!GoodToken(token)) {
    error = "bad token";
    return false;
  }
  out.token = std::string(token);
  return true;
}

std::string TablePage(const std::vector<Row>& rows) {
  std::string html;
  html.reserve(4096 + rows.size() * 200);
  html +=
      "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Grimvale — рекорды</title>\n<style>\n"
      "html{min-height:100%;background:linear-gradient(#1d1b3a,#6b2f4a) fixed}\n"
      "body{margin:0;padding:32px 12px;font-family:'DejaVu Serif',Georgia,serif;color:rgb(255,51,51)}\n"
      "main{max-width:760px;margin:0 auto;background:linear-gradient(#2a2238,#15121f);"
      "border:6px solid #3a3f5c;border-radius:10px;box-shadow:0 0 0 3px #0b0910,0 0 28px #ff5a0055;"
      "padding:20px 28px}\n"
      "h1{margin:0 0 4px;text-align:center;letter-spacing:4px;font-size:34px;"
      "color:#ffd23a;text-shadow:2px 2px 0 #0b0910,0 0 12px #ff5a00}\n"
      "p.sub{margin:0 0 18px;text-align:center;color:rgb(166,51,153);letter-spacing:2px}\n"
      "table{width:100%;border-collapse:collapse;font-size:18px}\n"
      "th{color:rgb(166,51,153);text-align:left;border-bottom:2px solid #3a3f5c;padding:6px 8px}\n"
      "td{padding:5px 8px;border-bottom:1px solid #2a2238}\n"
      "td.n,th.n{text-align:right;font-variant-numeric:tabular-nums}\n"
      "tr:nth-child(-n+3) td{color:#ffd23a}\n"
      "p.empty{text-align:center;font-size:20px}\n"
      "</style>\n</head>\n<body>\n<main>\n<h1>GRIMVALE</h1>\n<p class=\"sub\">ТАБЛИЦА РЕКОРДОВ</p>\n";
  if (rows.empty()) {
    html += "<p class=\"empty\">Пока здесь нет ни одного результата.</p>\n";
  } else {
    html +=
        "<table>\n<thead><tr><th class=\"n\">№</th><th>ИМЯ</th><th>СТРАНА</th>"
        "<th class=\"n\">РЕЗУЛЬТАТ</th><th>ДАТА</th></tr></thead>\n<tbody>\n";
    int place = 0;
    for (const Row& row : rows) {
      html += "<tr><td class=\"n\">" + std::to_string(++place) + "</td><td>" + HtmlEscape(Cp866ToUtf8(row.name)) +
              "</td><td>" + HtmlEscape(Cp866ToUtf8(row.country)) + "</td><td class=\"n\">" +
              std::to_string(row.score) + "</td><td>" + Date(row.time) + "</td></tr>\n";
    }
    html += "</tbody>\n</table>\n";
  }
  html += "</main>\n</body>\n</html>\n";
  return html;
}

// --- Store -------------------------------------------------------------------------------

Store::~Store() {
  sqlite3_finalize(insert_);
  sqlite3_finalize(top_);
  sqlite3_finalize(count_);
  if (db_ != nullptr) sqlite3_close(db_);
}

bool Store::Open(const std::string& path, std::string& error) {
  std::lock_guard lock(mutex_);
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    error = "cannot open " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
    return false;
  }
  sqlite3_busy_timeout(db_, 5000);
  const char* setup =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=NORMAL;"
      "CREATE TABLE IF NOT EXISTS scores ("
      " id INTEGER PRIMARY KEY,"
      " name BLOB NOT NULL,"
      " country BLOB NOT NULL,"
      " score INTEGER NOT NULL,"
      " time INTEGER NOT NULL,"
      " address TEXT NOT NULL);"
      "CREATE INDEX IF NOT EXISTS scores_by_score ON scores(score DESC, id);";
  char* message = nullptr;
  if (sqlite3_exec(db_, setup, nullptr, nullptr, &message) != SQLITE_OK) {
    error = "cannot set up " + path + ": " + (message ? message : "?");
    sqlite3_free(message);
    return false;
  }
  if (sqlite3_prepare_v2(db_, "INSERT INTO scores (name, country, score, time, address) VALUES (?, ?, ?, ?, ?)",
                         -1, &insert_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, "SELECT name, country, score, time FROM scores ORDER BY score DESC, id LIMIT ?", -1,
                         &top_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, "SELECT COUNT(*) FROM scores", -1, &count_, nullptr) != SQLITE_OK) {
    error = std::string("cannot prepare statements: ") + sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

bool Store::Add(const Upload& upload, std::int64_t time, const std::string& address) {
  std::lock_guard lock(mutex_);
  if (insert_ == nullptr) return false;
  sqlite3_bind_blob(insert_, 1, upload.name.data(), static_cast<int>(upload.name.size()), SQLITE_TRANSIENT);
  sqlite3_bind_blob(insert_, 2, upload.country.data(), static_cast<int>(upload.country.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(insert_, 3, upload.score);
  sqlite3_bind_int64(insert_, 4, time);
  sqlite3_bind_text(insert_, 5, address.c_str(), static_cast<int>(address.size()), SQLITE_TRANSIENT);
  const bool done = sqlite3_step(insert_) == SQLITE_DONE;
  sqlite3_reset(insert_);
  sqlite3_clear_bindings(insert_);
  return done;
}

std::vector<Row> Store::Top(int count) {
  std::lock_guard lock(mutex_);
  std::vector<Row> rows;
  if (top_ == nullptr) return rows;
  sqlite3_bind_int(top_, 1, count);
  auto blob = [this](int column) {
    const void* data = sqlite3_column_blob(top_, column);
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(sqlite3_column_bytes(top_, column)));
  };
  while (sqlite3_step(top_) == SQLITE_ROW) {
    Row row;
    row.name = blob(0);
    row.country = blob(1);
    row.score = sqlite3_column_int64(top_, 2);
    row.time = sqlite3_column_int64(top_, 3);
    rows.push_back(std::move(row));
  }
  sqlite3_reset(top_);
  return rows;
}

std::int64_t Store::Count() {
  std::lock_guard lock(mutex_);
  if (count_ == nullptr) return -1;
  std::int64_t n = -1;
  if (sqlite3_step(count_) == SQLITE_ROW) n = sqlite3_column_int64(count_, 0);
  sqlite3_reset(count_);
  return n;
}

// --- Tokens and rates --------------------------------------------------------------------

std::string TokenBook::Issue(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (expiry_.size() >= capacity_) {
    for (auto it = expiry_.begin(); it != expiry_.end();) {
      it = now > it->second ? expiry_.erase(it) : std::next(it);
    }
    if (expiry_.size() >= capacity_) return "";
  }
  std::string token = NewToken();
  expiry_[token] = now + lifetime_;
  return token;
}

bool TokenBook::Redeem(const std::string& token, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  const auto it = expiry_.find(token);
  if (it == expiry_.end()) return false;
  const bool fresh = now <= it->second;
  expiry_.erase(it);
  return fresh;
}

bool RateLimiter::Allow(const std::string& key, Clock::time_point now) {
  if (perMinute_ <= 0) return true;
  const Clock::time_point cutoff = now - std::chrono::minutes(1);
  std::lock_guard lock(mutex_);
  if (now - lastSweep_ > std::chrono::minutes(1)) {
    lastSweep_ = now;
    for (auto it = events_.begin(); it != events_.end();) {
      it = (it->second.empty() || it->second.back() <= cutoff) ? events_.erase(it) : std::next(it);
    }
  }
  auto& times = events_[key];
  while (!times.empty() && times.front() <= cutoff) times.pop_front();
  if (times.size() >= static_cast<std::size_t>(perMinute_)) return false;
  times.push_back(now);
  return true;
}

// --- Service -----------------------------------------------------------------------------

Service::Service(const Config& config)
    : config_(config), tokens_(config.tokenLifetime, config.maxTokens), uploads_(config.uploadsPerMinute) {
  wallTime = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
}

bool Service::Open(std::string& error) { return store_.Open(config_.db, error); }

Reply Service::Handle(const std::string& target, const std::string& address) {
  if (target.size() > config_.maxTarget) return Error(414, "request too long");
  const std::size_t question = target.find('?');
  const std::string_view path = std::string_view(target).substr(0, question);
  if (path != score_scheme::kPath) return Error(404, "not found");
  const std::string_view query =
      question == std::string::npos ? std::string_view() : std::string_view(target).substr(question + 1);
  if (query == score_scheme::kVersionQuery) return Version();
  if (query == score_scheme::kTableQuery) return Table();
  const std::string_view upload = score_scheme::kUploadQuery;
  if (query.substr(0, upload.size()) == upload) return Receive(query.substr(upload.size()), address);
  return Error(400, "unknown query");
}

Reply Service::Version() {
  const std::string token = tokens_.Issue(now());
  if (token.empty()) return Error(503, "busy");
  return {200, "text/plain; charset=utf-8", std::string("OK|") + score_scheme::kProduct + "|1.0|0|" + token + "|"};
}

Reply Service::Receive(std::string_view letters, const std::string& address) {
  if (!uploads_.Allow(address, now())) return Error(429, "too many uploads");
  Upload upload;
  std::string error;
  if (!DecodeUpload(letters, upload, error)) return Error(400, error);
  if (!tokens_.Redeem(upload.token, now())) return Error(400, "bad token");
  if (!store_.Add(upload, wallTime(), address)) return Error(500, "cannot store");
  return {200, "text/plain; charset=utf-8", "OK"};
}

Reply Service::Table() { return {200, "text/html; charset=utf-8", TablePage(store_.Top(100))}; }

// --- HTTP front end ----------------------------------------------------------------------

struct Server::Http {
  httplib::Server server;
  std::mutex logMutex;
};

Server::Server(const Config& config) : config_(config), service_(config), http_(std::make_unique<Http>()) {}

Server::~Server() = default;

bool Server::Open(std::string& error) {
  if (!service_.Open(error)) return false;
  httplib::Server& svr = http_->server;
  svr.new_task_queue = [] { return new httplib::ThreadPool(16); };
  svr.set_read_timeout(5, 0);
  svr.set_write_timeout(5, 0);
  svr.set_keep_alive_timeout(5);
  svr.set_keep_alive_max_count(100);
  svr.set_payload_max_length(1024);
  // A reply goes out as headers and body in two writes: without this the body
  // waits for the client's delayed acknowledgement (about 40 ms a request).
  svr.set_tcp_nodelay(true);
  svr.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (req.method != "GET" && req.method != "HEAD") {
      res.status = 405;
      res.set_content("ERROR method not allowed", "text/plain; charset=utf-8");
      return httplib::Server::HandlerResponse::Handled;
    }
    const Reply reply = service_.Handle(req.target, req.remote_addr);
    res.status = reply.status;
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Cache-Control", "no-store");
    if (reply.contentType.rfind("text/html", 0) == 0) {
      res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
    }
    res.set_content(reply.body, reply.contentType.c_str());
    return httplib::Server::HandlerResponse::Handled;
  });
  if (config_.log) {
    svr.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
      const std::time_t t = std::time(nullptr);
      std::tm tm{};
      gmtime_r(&t, &tm);
      char when[32];
      std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
      std::lock_guard lock(http_->logMutex);
      std::printf("%s %s %s %s %d\n", when, Printable(req.remote_addr).c_str(), Printable(req.method).c_str(),
                  Printable(req.target).c_str(), res.status);
      std::fflush(stdout);
    });
  }
  // The library listens with a backlog of 5, which drops connections (each
  // then waits a second for its retry) as soon as a few clients connect at
  // once; the listening socket is noted here and given the system's backlog.
  int listening = -1;
  // SO_REUSEADDR only: the library's SO_REUSEPORT would let a second server
  // bind the same port and take half of the requests.
  svr.set_socket_options([&listening](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listening = sock;
  });
  if (config_.port == 0) {
    port_ = svr.bind_to_any_port(config_.bind);
  } else {
    port_ = svr.bind_to_port(config_.bind, config_.port) ? config_.port : -1;
  }
  if (port_ <= 0) {
    error = "cannot listen on " + config_.bind + ":" + std::to_string(config_.port);
    return false;
  }
  if (listening >= 0) ::listen(listening, SOMAXCONN);
  return true;
}

void Server::Run() {
  runEntered_ = true;
  if (!stopRequested_) http_->server.listen_after_bind();
  runExited_ = true;
}

void Server::Stop() {
  stopRequested_ = true;
  // The listener can be stopped only once it runs: a Stop that comes just
  // after Run began waits for it to get there.
  if (!runEntered_) return;
  for (int i = 0; i < 2000 && !runExited_; ++i) {
    if (http_->server.is_running()) {
      http_->server.stop();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace scores
