// Score server benchmark: concurrent clients on loopback, each running the
// game's upload (version query, then the packed score) over and over. Prints
// uploads per second and the latency percentiles of one complete upload.
//   grimvale-scores-bench [--clients 8] [--seconds 5] [--keep-alive]
//                         [--db FILE|postgresql://...] [--url http://127.0.0.1:PORT]
//                         [--attack none|slow|flood] [--attackers N]
//                         [--recording FILE --score N --name-hex HEX [--country-hex HEX] [--level N]]
// Without --url the server runs in this process on a fresh database (--db
// names another store); with it the clients aim at a running server (only
// loopback addresses are taken). --attack runs the attack on the side for the
// whole measurement: `slow` holds N connections that send one header line
// every 3 s, `flood` asks for tokens as fast as N threads can from one address.
// --recording: verified uploads. After each classic upload the client posts
// the recording (a real game's, which replays to the score N, name and country
// given) with the upload's token, as the game does; the server in this
// process replays them with grimvale-verify beside this program on its pool,
// and once the clients stop, the benchmark waits until every recording taken
// is replayed and counts the verified scores. A recording the server refuses
// for its full queue (503) is not sent again: the game does not either.
// Like the game, every request opens a new connection, unless --keep-alive.
// Each upload comes from its own loopback address (127.0.x.y), so the limits
// per address, which stay on, hold back no honest client.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/cp866.h"
#include "online/score_scheme.h"
#include "server/score_server.h"

namespace {

using Clock = std::chrono::steady_clock;

double Percentile(std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  const std::size_t i = std::min(sorted.size() - 1, static_cast<std::size_t>(p * static_cast<double>(sorted.size())));
  return sorted[i];
}

// A socket bound to the given loopback source address and connected to the
// server, or -1.
int Connect(std::uint32_t source, int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in from{};
  from.sin_family = AF_INET;
  from.sin_addr.s_addr = htonl(source);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval timeout{2, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool SendAll(int fd, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Connections that start a request and then send one header line every 3 s,
// never finishing it; each comes back as soon as the server drops it.
void SlowClients(int count, int port, const std::atomic<bool>& stop, std::atomic<long>& reconnects) {
  struct Slow {
    int fd = -1;
    Clock::time_point next{};
  };
  std::vector<Slow> slow(static_cast<std::size_t>(count));
  const std::string start = std::string("GET ") + score_scheme::kPath + "?" + score_scheme::kVersionQuery +
                            " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  while (!stop) {
    const Clock::time_point now = Clock::now();
    for (std::size_t i = 0; i < slow.size() && !stop; ++i) {
      Slow& s = slow[i];
      if (s.fd >= 0) {
        // A closed connection reads as 0 bytes; an answer is read and dropped.
        char buffer[512];
        const ssize_t n = ::recv(s.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
          ::close(s.fd);
          s.fd = -1;
          ++reconnects;
        }
      }
      if (s.fd < 0) {
        s.fd = Connect(0x7F000200u + 1 + static_cast<std::uint32_t>(i), port);  // 127.0.2.x, 127.0.3.x ...
        if (s.fd >= 0 && !SendAll(s.fd, start)) {
          ::close(s.fd);
          s.fd = -1;
        }
        s.next = now + std::chrono::seconds(3);
      } else if (now >= s.next) {
        if (!SendAll(s.fd, "X-Slow: " + std::to_string(i) + "\r\n")) {
          ::close(s.fd);
          s.fd = -1;
          ++reconnects;
        }
        s.next = now + std::chrono::seconds(3);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (Slow& s : slow) {
    if (s.fd >= 0) ::close(s.fd);
  }
}

// Version queries as fast as possible from one address (127.0.0.2), each on
// its own connection; counts the answers by their first line.
void Flood(int port, const std::atomic<bool>& stop, std::atomic<long>& sent, std::atomic<long>& refused) {
  const std::string request = std::string("GET ") + score_scheme::kPath + "?" + score_scheme::kVersionQuery +
                              " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  while (!stop) {
    const int fd = Connect(0x7F000002u, port);
    if (fd < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    std::string answer;
    if (SendAll(fd, request)) {
      char buffer[1024];
      ssize_t n = 0;
      while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    ++sent;
    if (answer.compare(0, 12, "HTTP/1.1 200") != 0) ++refused;
  }
}

// Every byte outside [A-Za-z0-9-._~] percent-escaped, as the game sends a token.
std::string Escaped(const std::string& text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kDigits[c >> 4];
      out += kDigits[c & 15];
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int clients = 8;
  double seconds = 5;
  bool keepAlive = false;
  std::string db;
  std::string url;
  std::string attack = "none";
  int attackers = 16;
  std::string recordingFile;
  std::int32_t recordingScore = -1;
  std::string recordingName, recordingCountry;
  auto fromHex = [](const std::string& hex, std::string& out) {
    out.clear();
    if (hex.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
      const std::string pair = hex.substr(i, 2);
      if (pair.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
      out += static_cast<char>(std::stoi(pair, nullptr, 16));
    }
    return true;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--keep-alive") {
      keepAlive = true;
    } else if (arg == "--clients" && hasValue) {
      clients = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--seconds" && hasValue) {
      seconds = std::max(0.5, std::atof(argv[++i]));
    } else if (arg == "--db" && hasValue) {
      db = argv[++i];
    } else if (arg == "--url" && hasValue) {
      url = argv[++i];
    } else if (arg == "--attack" && hasValue) {
      attack = argv[++i];
    } else if (arg == "--attackers" && hasValue) {
      attackers = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--recording" && hasValue) {
      recordingFile = argv[++i];
    } else if (arg == "--level" && hasValue) {
      ++i;  // the classic upload carries no level: the server claims none
    } else if (arg == "--score" && hasValue) {
      recordingScore = std::atoi(argv[++i]);
    } else if (arg == "--name-hex" && hasValue && fromHex(argv[i + 1], recordingName)) {
      ++i;
    } else if (arg == "--country-hex" && hasValue && fromHex(argv[i + 1], recordingCountry)) {
      ++i;
    } else {
      std::fprintf(stderr, "grimvale-scores-bench: unknown option %s\n", arg.c_str());
      return 2;
    }
  }
  if (attack != "none" && attack != "slow" && attack != "flood") {
    std::fprintf(stderr, "grimvale-scores-bench: --attack is none, slow or flood, not %s\n", attack.c_str());
    return 2;
  }

  std::string recording;
  if (!recordingFile.empty()) {
    std::ifstream in(recordingFile, std::ios::binary);
    recording.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (recording.empty() || recordingScore < 0 || recordingName.empty() || !url.empty()) {
      std::fprintf(stderr,
                   "grimvale-scores-bench: --recording takes a recording file with --score and --name-hex, and the "
                   "server in this process (no --url)\n");
      return 2;
    }
  }

  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("grimvale-scores-bench-" + std::to_string(::getpid()));
  std::unique_ptr<scores::Server> server;
  std::thread serving;
  int port = 0;
  if (url.empty()) {
    std::filesystem::create_directories(dir);
    scores::Config config;
    config.port = 0;
    config.db = db.empty() ? (dir / "scores.db").string() : db;
    config.secretFile = (dir / "secret").string();
    config.log = false;
    if (!recording.empty()) {
      std::error_code ec;
      const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
      config.verifier = (self.parent_path() / "grimvale-verify").string();
      config.gameDir = self.parent_path().string();
    }
    server = std::make_unique<scores::Server>(config);
    std::string error;
    if (!server->Open(error)) {
      std::fprintf(stderr, "grimvale-scores-bench: %s\n", error.c_str());
      return 1;
    }
    port = server->Port();
    serving = std::thread([&] { server->Run(); });
  } else {
    const std::string prefix = "http://127.0.0.1:";
    if (url.compare(0, prefix.size(), prefix) != 0 || (port = std::atoi(url.c_str() + prefix.size())) <= 0) {
      std::fprintf(stderr, "grimvale-scores-bench: --url takes http://127.0.0.1:PORT, not %s\n", url.c_str());
      return 2;
    }
  }

  std::atomic<bool> stopAttack{false};
  std::atomic<long> attackSent{0}, attackRefused{0}, reconnects{0};
  std::vector<std::thread> attack_threads;
  if (attack == "slow") {
    attack_threads.emplace_back([&] { SlowClients(attackers, port, stopAttack, reconnects); });
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the slow connections all open first
  } else if (attack == "flood") {
    for (int i = 0; i < attackers; ++i) {
      attack_threads.emplace_back([&] { Flood(port, stopAttack, attackSent, attackRefused); });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }

  const bool verifying = !recording.empty();
  const std::string name = verifying ? recordingName : Utf8ToCp866("ТОРН");
  const std::string country = verifying ? recordingCountry : Utf8ToCp866("РОССИЯ");
  std::atomic<bool> stop{false};
  std::atomic<long> failures{0}, recordingsTaken{0}, recordingsRefused{0};
  std::atomic<std::uint32_t> nextAddress{0};
  std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
  std::vector<std::thread> workers;
  const Clock::time_point start = Clock::now();
  for (int c = 0; c < clients; ++c) {
    workers.emplace_back([&, c] {
      std::int32_t score = verifying ? recordingScore - 1 : c * 1000;
      while (!stop) {
        // 127.0.16.0 and up: one address an upload, never an attacker's.
        const std::uint32_t source = 0x7F001000u + (nextAddress++ % 0xE0000u);
        httplib::Client client("127.0.0.1", port);
        client.set_keep_alive(keepAlive);
        client.set_connection_timeout(5);
        client.set_read_timeout(5);
        client.set_socket_options([source](int fd) {
          sockaddr_in from{};
          from.sin_family = AF_INET;
          from.sin_addr.s_addr = htonl(source);
          ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
        });
        const Clock::time_point begin = Clock::now();
        bool ok = false;
        if (auto version = client.Get(std::string(score_scheme::kPath) + "?" + score_scheme::kVersionQuery)) {
          const std::string token = score_scheme::HandedOutValue(version->body);
          // A verified upload carries the very score its recording reaches.
          const std::string letters = score_scheme::PackLetters(
              score_scheme::BuildPayload(verifying ? recordingScore : ++score, name, country, token));
          if (auto upload = client.Get(std::string(score_scheme::kPath) + "?" + score_scheme::kUploadQuery + letters)) {
            ok = upload->status == 200 && upload->body == "OK";
          }
          if (ok && verifying) {
            auto posted = client.Post(std::string(score_scheme::kReplayPath) + "?" + score_scheme::kReplayQuery +
                                          Escaped(token),
                                      recording, "application/octet-stream");
            if (posted && posted->status == 200) {
              ++recordingsTaken;
            } else if (posted && posted->status == 503) {
              ++recordingsRefused;
            } else {
              ok = false;
            }
          }
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        if (ok) {
          latencies[static_cast<std::size_t>(c)].push_back(ms);
        } else {
          ++failures;
        }
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (std::thread& w : workers) w.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  stopAttack = true;
  for (std::thread& t : attack_threads) t.join();

  // The table page with the rows just stored.
  std::vector<double> pageMs;
  {
    httplib::Client client("127.0.0.1", port);
    for (int i = 0; i < 50; ++i) {
      const Clock::time_point begin = Clock::now();
      auto page = client.Get(std::string(score_scheme::kPath) + "?" + score_scheme::kTableQuery);
      if (page && page->status == 200) {
        pageMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
      }
    }
  }
  std::int64_t stored = -1;
  std::size_t verified = 0;
  double verifiedSeconds = 0;
  if (server) {
    std::string error;
    if (verifying) {
      // Every recording taken is replayed before the count.
      server->Core().WaitForReplays(std::chrono::minutes(10));
      verifiedSeconds = std::chrono::duration<double>(Clock::now() - start).count();
      std::vector<scores::Row> rows;
      server->Core().Scores().Ranked(1'000'000, true, rows, error);
      verified = rows.size();
    }
    stored = server->Core().Scores().Count(error);
    server->Stop();
    serving.join();
  }

  std::vector<double> all;
  for (const auto& v : latencies) all.insert(all.end(), v.begin(), v.end());
  std::sort(all.begin(), all.end());
  std::sort(pageMs.begin(), pageMs.end());
  std::printf("clients            %d (%s)\n", clients, keepAlive ? "keep-alive" : "a connection a request");
  std::printf("server             %s\n", url.empty() ? (db.empty() ? "in process, SQLite" : db.c_str()) : url.c_str());
  if (attack == "slow") {
    std::printf("attack             %d slow connections (%ld dropped by the server)\n", attackers, reconnects.load());
  } else if (attack == "flood") {
    std::printf("attack             token flood, %d threads: %ld requests, %ld refused\n", attackers, attackSent.load(),
                attackRefused.load());
  }
  std::printf("seconds            %.2f\n", elapsed);
  std::printf("uploads            %zu (failed %ld, stored %lld)\n", all.size(), failures.load(),
              static_cast<long long>(stored));
  std::printf("uploads/s          %.0f\n", static_cast<double>(all.size()) / elapsed);
  if (verifying) {
    std::printf("recordings         %ld taken, %ld refused (queue full)\n", recordingsTaken.load(),
                recordingsRefused.load());
    std::printf("verified           %zu in %.2f s (until the last replay ended)\n", verified, verifiedSeconds);
    std::printf("verified/s         %.2f\n", verifiedSeconds > 0 ? static_cast<double>(verified) / verifiedSeconds : 0.0);
  }
  std::printf("upload p50 ms      %.3f\n", Percentile(all, 0.50));
  std::printf("upload p99 ms      %.3f\n", Percentile(all, 0.99));
  std::printf("upload max ms      %.3f\n", all.empty() ? 0.0 : all.back());
  std::printf("table page p50 ms  %.3f (%zu of 50 served)\n", Percentile(pageMs, 0.50), pageMs.size());
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return failures.load() == 0 ? 0 : 1;
}
