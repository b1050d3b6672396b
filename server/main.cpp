// grimvale-scores: the game's score server.
//   grimvale-scores [--port 8080] [--db scores.db] [--bind 127.0.0.1] [--uploads-per-minute 30]
// Logs one line per request on stdout; stops cleanly on SIGINT or SIGTERM.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "server/score_server.h"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: grimvale-scores [--port N] [--db FILE] [--bind ADDRESS] [--uploads-per-minute N]\n"
               "  --port N                 TCP port, default 8080 (0: any free port)\n"
               "  --db FILE                SQLite database, default scores.db (made on first use)\n"
               "  --bind ADDRESS           address to listen on, default 127.0.0.1 (0.0.0.0: every interface)\n"
               "  --uploads-per-minute N   uploads accepted from one address per minute, default 30\n");
}

bool ParseNumber(const char* text, long low, long high, long& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  scores::Config config;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    long number = 0;
    if (arg == "--port" && hasValue && ParseNumber(argv[i + 1], 0, 65535, number)) {
      config.port = static_cast<int>(number);
      ++i;
    } else if (arg == "--db" && hasValue && argv[i + 1][0] != '\0') {
      config.db = argv[++i];
    } else if (arg == "--bind" && hasValue && argv[i + 1][0] != '\0') {
      config.bind = argv[++i];
    } else if (arg == "--uploads-per-minute" && hasValue && ParseNumber(argv[i + 1], 0, 1000000, number)) {
      config.uploadsPerMinute = static_cast<int>(number);
      ++i;
    } else {
      Usage();
      return 2;
    }
  }

  // The signals are taken by one waiting thread; every other thread, the
  // server's workers included, inherits the blocked mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  scores::Server server(config);
  std::string error;
  if (!server.Open(error)) {
    std::fprintf(stderr, "grimvale-scores: %s\n", error.c_str());
    return 1;
  }
  std::printf("grimvale-scores: listening on http://%s:%d, database %s\n", config.bind.c_str(), server.Port(),
              config.db.c_str());
  std::fflush(stdout);

  std::thread waiter([&] {
    int received = 0;
    sigwait(&stopSignals, &received);
    std::printf("grimvale-scores: %s, stopping\n", received == SIGINT ? "SIGINT" : "SIGTERM");
    std::fflush(stdout);
    server.Stop();
  });
  server.Run();
  // When the listener ended on its own, the waiter is woken to finish.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  std::printf("grimvale-scores: stopped\n");
  std::fflush(stdout);
  return 0;
}
