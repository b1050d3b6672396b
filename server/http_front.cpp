// The HTTP front end: Boost.Beast on Boost.Asio. A few threads drive every
// socket without blocking, so a connection that sends slowly costs a timer
// and a buffer, never a thread; the store's calls, which block, run on a pool
// of workers beside them. Every connection is held to a deadline for its
// whole request and one for each read, counted against a cap per address and
// in total, and dropped at once when what it sends is not HTTP.
#include <utility>  // before Asio, whose awaitable.hpp uses std::exchange unincluded

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "online/score_scheme.h"
#include "server/score_server.h"

namespace scores {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int kIoThreads = 2;
constexpr std::size_t kHeaderLimit = 8192;

std::string AddressText(const asio::ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_string();
  }
  return address.to_string();
}

}  // namespace

class Session;

struct Server::Http {
  explicit Http(const Config& c) : config(c), workers(static_cast<std::size_t>(std::max(1, c.workers))) {}

  // Whether a new connection from `key` may stay; counts it when it may.
  bool Admit(const std::string& key, bool proxy, bool& busy) {
    std::lock_guard lock(mutex);
    if (open >= config.maxConnections) return false;
    if (!proxy) {
      int& mine = perAddress[key];
      if (mine >= config.maxConnectionsPerAddress) {
        if (mine == 0) perAddress.erase(key);
        return false;
      }
      ++mine;
    }
    ++open;
    busy = Busy();
    return true;
  }
  void Leave(const std::string& key, bool proxy) {
    std::lock_guard lock(mutex);
    --open;
    if (!proxy) {
      const auto it = perAddress.find(key);
      if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
    }
  }
  // Three quarters of the connections in use: keep-alive stops.
  bool Busy() const { return open * 4 >= config.maxConnections * 3; }

  void Log(const std::string& address, const std::string& method, const std::string& target, int status,
           const std::string& note) {
    if (!config.log) return;
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::lock_guard lock(logMutex);
    std::printf("%s %s %s %s %d%s%s\n", when, Printable(address).c_str(), Printable(method).c_str(),
                Printable(target).c_str(), status, note.empty() ? "" : " ", note.c_str());
    std::fflush(stdout);
  }

  void CloseIdle();

  const Config& config;
  std::mutex mutex;
  int open = 0;
  std::unordered_map<std::string, int> perAddress;
  std::unordered_map<Session*, std::weak_ptr<Session>> idle;
  std::mutex logMutex;
  // Declared after what the sessions use, so it goes first and the sessions it
  // still holds end while those are there.
  asio::io_context ioc{kIoThreads};
  asio::thread_pool workers;
  tcp::acceptor acceptor{ioc};
  Service* service = nullptr;
};

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, Server::Http& http, std::string peer, std::string key, bool proxy)
      : stream_(std::move(socket)), http_(http), peer_(std::move(peer)), key_(std::move(key)), proxy_(proxy) {}
  ~Session() {
    SetIdle(false);
    http_.Leave(key_, proxy_);
  }

  void Start() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->ReadRequest(false); });
  }

  // Wakes an idle kept-alive connection so that it closes.
  void Cancel() {
    asio::post(stream_.get_executor(), [self = shared_from_this()] { self->stream_.cancel(); });
  }

 private:
  const Config& config() const { return http_.config; }

  void ReadRequest(bool keptAlive) {
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    // Only a recording's POST carries a body; every other request with one
    // ends its connection once its header is read.
    parser_->body_limit(config().maxRecording);
    bodyChecked_ = false;
    const SteadyClock::time_point now = SteadyClock::now();
    // A kept-alive connection may wait for its next request as long as it is
    // idle; the request's own deadline starts then.
    const auto idle = std::chrono::milliseconds(keptAlive ? config().idleMs : 0);
    deadline_ = now + idle + std::chrono::milliseconds(config().requestMs);
    firstReadUntil_ = now + (keptAlive ? idle : std::chrono::milliseconds(config().readMs));
    if (keptAlive && buffer_.size() == 0) SetIdle(true);
    ReadSome(firstReadUntil_);
  }

  void ReadSome(SteadyClock::time_point until) {
    stream_.expires_at(std::min(deadline_, until));
    http::async_read_some(stream_, buffer_, *parser_,
                          [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
  }

  void OnRead(beast::error_code ec) {
    SetIdle(false);
    // A time-out, a closed connection, or bytes that are not a request: the
    // connection ends here, without an answer to a peer that sent no request.
    if (ec) return Close();
    if (parser_->is_header_done() && !bodyChecked_) {
      bodyChecked_ = true;
      const auto& head = parser_->get();
      const std::string_view target = head.target();
      const bool recording = head.method() == http::verb::post &&
                             target.substr(0, target.find('?')) == score_scheme::kReplayPath;
      if (!recording && (parser_->chunked() || parser_->content_length().value_or(0) > 0)) return Close();
    }
    if (!parser_->is_header_done() || !parser_->is_done()) {
      return ReadSome(SteadyClock::now() + std::chrono::milliseconds(config().readMs));
    }
    const auto& req = parser_->get();
    Request request;
    request.method = std::string(req.method_string());
    request.target = std::string(req.target());
    request.address = peer_;
    if (proxy_) {
      // The trusted proxy names the client; without a valid name it is itself.
      beast::error_code bad;
      const auto real = asio::ip::make_address(std::string(req["X-Real-IP"]), bad);
      if (!bad) request.address = AddressText(real);
    }
    request.acceptLanguage = std::string(req[http::field::accept_language]);
    request.body = std::move(parser_->get().body());
    keepAlive_ = req.keep_alive();
    const unsigned version = req.version();
    stream_.expires_never();
    asio::post(http_.workers, [self = shared_from_this(), request = std::move(request), version]() mutable {
      Reply reply = self->http_.service->Handle(request);
      asio::post(self->stream_.get_executor(),
                 [self, request = std::move(request), reply = std::move(reply), version]() mutable {
                   self->Write(request, std::move(reply), version);
                 });
    });
  }

  void Write(const Request& request, Reply reply, unsigned version) {
    http_.Log(request.address, request.method, request.target, reply.status, reply.note);
    bool busy = false;
    {
      std::lock_guard lock(http_.mutex);
      busy = http_.Busy();
    }
    res_ = {};
    res_.version(version);
    res_.result(static_cast<unsigned>(reply.status));
    res_.set(http::field::content_type, reply.contentType);
    res_.set(http::field::cache_control, "no-store");
    res_.set("X-Content-Type-Options", "nosniff");
    if (reply.contentType.rfind("text/html", 0) == 0) {
      res_.set("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; img-src 'self'");
    }
    if (reply.status == 429) res_.set(http::field::retry_after, "60");
    if (!reply.download.empty()) {
      // The name is the server's own ("grimvale-ID.demo"): no quoting needed.
      res_.set(http::field::content_disposition, "attachment; filename=\"" + reply.download + "\"");
    }
    res_.keep_alive(keepAlive_ && !busy);
    res_.body() = std::move(reply.body);
    res_.prepare_payload();
    if (request.method == "HEAD") res_.body().clear();  // the length stays that of the body
    stream_.expires_after(std::chrono::milliseconds(config().readMs));
    http::async_write(stream_, res_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec || !self->res_.keep_alive()) return self->Close();
      self->ReadRequest(true);
    });
  }

  void Close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.socket().close(ignored);
  }

  void SetIdle(bool idle) {
    if (idle == idle_) return;
    idle_ = idle;
    std::lock_guard lock(http_.mutex);
    if (idle) {
      http_.idle.emplace(this, weak_from_this());
    } else {
      http_.idle.erase(this);
    }
  }

  beast::tcp_stream stream_;
  Server::Http& http_;
  std::string peer_;
  std::string key_;
  bool proxy_;
  beast::flat_buffer buffer_{kHeaderLimit};
  std::optional<http::request_parser<http::string_body>> parser_;
  bool bodyChecked_ = false;
  http::response<http::string_body> res_;
  SteadyClock::time_point deadline_{};
  SteadyClock::time_point firstReadUntil_{};
  bool keepAlive_ = false;
  bool idle_ = false;
};

void Server::Http::CloseIdle() {
  std::vector<std::shared_ptr<Session>> sessions;
  {
    std::lock_guard lock(mutex);
    for (auto& [raw, weak] : idle) {
      if (auto s = weak.lock()) sessions.push_back(std::move(s));
    }
  }
  for (auto& s : sessions) s->Cancel();
}

namespace {

void Accept(Server::Http& http) {
  http.acceptor.async_accept(asio::make_strand(http.ioc), [&http](beast::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !http.acceptor.is_open()) return;
    if (!ec) {
      beast::error_code bad;
      const tcp::endpoint remote = socket.remote_endpoint(bad);
      if (!bad) {
        const std::string peer = AddressText(remote.address());
        const bool proxy = !http.config.trustedProxy.empty() && peer == http.config.trustedProxy;
        const std::string key = ClientKey(peer);
        bool busy = false;
        if (http.Admit(key, proxy, busy)) {
          socket.set_option(tcp::no_delay(true), bad);
          std::make_shared<Session>(std::move(socket), http, peer, key, proxy)->Start();
          if (busy) http.CloseIdle();
        } else {
          // Over a cap: closed before a byte is read, a reset rather than a wait.
          socket.set_option(asio::socket_base::linger(true, 0), bad);
          socket.close(bad);
        }
      }
    }
    Accept(http);
  });
}

}  // namespace

Server::Server(const Config& config) : config_(config), service_(config), http_(std::make_unique<Http>(config_)) {
  http_->service = &service_;
}

Server::~Server() {
  Stop();
  http_->workers.join();
}

bool Server::Open(std::string& error) {
  if (!service_.Open(error)) return false;
  beast::error_code ec;
  const asio::ip::address address = asio::ip::make_address(config_.bind, ec);
  if (ec) {
    error = "cannot listen on " + config_.bind + ": not an IP address";
    return false;
  }
  const tcp::endpoint endpoint(address, static_cast<std::uint16_t>(config_.port));
  tcp::acceptor& acceptor = http_->acceptor;
  // SO_REUSEADDR only (a restart need not wait for old connections); no
  // SO_REUSEPORT, which would let a second server take half of the requests.
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    error = "cannot listen on " + HostForUrl(config_.bind) + ":" + std::to_string(config_.port) + ": " + ec.message();
    return false;
  }
  port_ = acceptor.local_endpoint(ec).port();
  Accept(*http_);
  return true;
}

void Server::Run() {
  std::vector<std::thread> threads;
  for (int i = 1; i < kIoThreads; ++i) threads.emplace_back([this] { http_->ioc.run(); });
  http_->ioc.run();
  for (std::thread& t : threads) t.join();
}

void Server::Stop() {
  // Stopped before Run began, Run returns at once.
  asio::post(http_->ioc, [this] {
    beast::error_code ignored;
    http_->acceptor.close(ignored);
  });
  http_->ioc.stop();
}

}  // namespace scores
