// Score server benchmark: concurrent clients on loopback, each running the
// game's upload (version query, then the packed score) over and over against
// an in-process server on a fresh database. Prints uploads per second and the
// latency percentiles of one complete upload.
//   grimvale-scores-bench [--clients 8] [--seconds 5] [--keep-alive]
// Like the game, every request opens a new connection, unless --keep-alive.
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

}  // namespace

int main(int argc, char** argv) {
  int clients = 8;
  double seconds = 5;
  bool keepAlive = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--keep-alive") keepAlive = true;
    if (arg == "--clients" && i + 1 < argc) clients = std::max(1, std::atoi(argv[++i]));
    if (arg == "--seconds" && i + 1 < argc) seconds = std::max(0.5, std::atof(argv[++i]));
  }

  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("grimvale-scores-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  scores::Config config;
  config.port = 0;
  config.db = (dir / "scores.db").string();
  config.log = false;
  config.uploadsPerMinute = 0;  // every client shares the loopback address
  scores::Server server(config);
  std::string error;
  if (!server.Open(error)) {
    std::fprintf(stderr, "grimvale-scores-bench: %s\n", error.c_str());
    return 1;
  }
  std::thread serving([&] { server.Run(); });

  const std::string name = Utf8ToCp866("ТОРН");
  const std::string country = Utf8ToCp866("РОССИЯ");
  std::atomic<bool> stop{false};
  std::atomic<long> failures{0};
  std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
  std::vector<std::thread> workers;
  const Clock::time_point start = Clock::now();
  for (int c = 0; c < clients; ++c) {
    workers.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", server.Port());
      client.set_keep_alive(keepAlive);
      std::int32_t score = c * 1000;
      while (!stop) {
        const Clock::time_point begin = Clock::now();
        bool ok = false;
        if (auto version = client.Get(std::string(score_scheme::kPath) + "?" + score_scheme::kVersionQuery)) {
          const std::string token = score_scheme::HandedOutValue(version->body);
          const std::string letters =
              score_scheme::PackLetters(score_scheme::BuildPayload(++score, name, country, token));
          if (auto upload = client.Get(std::string(score_scheme::kPath) + "?" + score_scheme::kUploadQuery + letters)) {
            ok = upload->status == 200 && upload->body == "OK";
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

  // The table page with the rows just stored.
  std::vector<double> pageMs;
  {
    httplib::Client client("127.0.0.1", server.Port());
    for (int i = 0; i < 50; ++i) {
      const Clock::time_point begin = Clock::now();
      auto page = client.Get(std::string(score_scheme::kPath) + "?" + score_scheme::kTableQuery);
      if (page && page->status == 200) {
        pageMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
      }
    }
  }
  const std::int64_t stored = server.Core().Scores().Count();
  server.Stop();
  serving.join();

  std::vector<double> all;
  for (const auto& v : latencies) all.insert(all.end(), v.begin(), v.end());
  std::sort(all.begin(), all.end());
  std::sort(pageMs.begin(), pageMs.end());
  std::printf("clients            %d (%s)\n", clients, keepAlive ? "keep-alive" : "a connection a request");
  std::printf("seconds            %.2f\n", elapsed);
  std::printf("uploads            %zu (failed %ld, stored %lld)\n", all.size(), failures.load(),
              static_cast<long long>(stored));
  std::printf("uploads/s          %.0f\n", static_cast<double>(all.size()) / elapsed);
  std::printf("upload p50 ms      %.3f\n", Percentile(all, 0.50));
  std::printf("upload p99 ms      %.3f\n", Percentile(all, 0.99));
  std::printf("upload max ms      %.3f\n", all.empty() ? 0.0 : all.back());
  std::printf("table page p50 ms  %.3f (%lld rows in the database)\n", Percentile(pageMs, 0.50),
              static_cast<long long>(stored));
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return failures.load() == 0 ? 0 : 1;
}
