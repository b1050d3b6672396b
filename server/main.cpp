// grimvale-scores: the game's score server. `--help` lists the options.
// Logs one line per request on stdout and every fault on stderr; stops
// cleanly on SIGINT or SIGTERM.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "core/cp866.h"
#include "server/score_server.h"

namespace {

// Printed word for word by --help. The number ranges it states must agree with the low and high
// bounds in main's NumberOption table, because that table is what enforces them.
constexpr const char* kUsage =
    "usage: grimvale-scores [OPTION...]\n"
    "Serves the game's version query, score upload and table page, and the game's own page at /.\n"
    "\n"
    "  --port N                          TCP port, default 8080 (0: any free port)\n"
    "  --bind ADDRESS                    address to listen on, default 127.0.0.1 (0.0.0.0 or ::\n"
    "                                    for every interface: put a TLS proxy in front, see dist/)\n"
    "  --db FILE|URI                     SQLite file, default scores.db (made on first use), or a\n"
    "                                    PostgreSQL URI postgresql://user@host/db shared by several servers\n"
    "  --secret FILE                     the key that signs tokens, default grimvale-scores.secret (made\n"
    "                                    on first start, mode 0600; every server of one database needs the same)\n"
    "  --screenshot FILE                 a PNG shown on the game's page, default the one the build\n"
    "                                    took beside this program (scores-screenshot.png)\n"
    "  --uploads-per-minute N            uploads from one address a minute, default 30 (1 to 1000000)\n"
    "  --versions-per-minute N           version queries from one address a minute, default 60\n"
    "  --pages-per-minute N              other requests from one address a minute, default 120\n"
    "  --max-connections N               open connections in all, default 1000\n"
    "  --max-connections-per-address N   open connections from one address, default 16\n"
    "  --request-timeout SECONDS         the longest a request may take to arrive, default 10\n"
    "  --read-timeout SECONDS            the longest wait for each read, default 5\n"
    "  --idle-timeout SECONDS            how long a kept-alive connection may idle, default 5\n"
    "  --trusted-proxy ADDRESS           a reverse proxy whose X-Real-IP header names the client\n"
    "  --db-connections N                PostgreSQL connections, default 4\n"
    "  --workers N                       threads answering requests, default 8\n"
    "  --verifier FILE                   grimvale-verify, which replays recordings, default the one\n"
    "                                    beside this program (none there: recordings are refused)\n"
    "  --game-dir DIR                    the game folder the verifier reads, default its own\n"
    "  --replay-workers N                recordings replayed at once, default 2\n"
    "  --replays-per-minute N            recordings from one address a minute, default 30\n"
    "  --require-verified                never show unverified scores, not even with &all\n"
    "  --remove ID                       remove the score with this id (shown in the log and the\n"
    "                                    table page's data-id) and exit\n"
    "  --remove-name NAME                remove every score under this exact name and exit\n"
    "  --help                            this text\n";

// Accepts a base-10 number in [low, high] with nothing after it. If strtol's end pointer has not
// moved, nothing was parsed, so "" and "x" fail. If it stops short of the terminator, as in "80x",
// the text is refused. errno catches overflow past long, and "-1" with low 0 fails the range
// check. out is left untouched on any failure.
bool ParseNumber(const char* text, long low, long high, long& out) {
  char* end = nullptr;
  // strtol sets errno only on an error, so it is cleared first to keep a stale value from failing
  // a good number.
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || v < low || v > high) return false;
  out = v;
  return true;
}

// The database as it may be printed: a PostgreSQL URI without its password.
std::string Printed(const std::string& db) {
  if (!scores::IsPostgresUri(db)) return db;
  const std::size_t scheme = db.find("://") + 3;
  const std::size_t at = db.find('@', scheme);
  const std::size_t colon = db.find(':', scheme);
  // The password is taken to lie between the first ':' after the scheme and the '@', so
  // user:pw@host/db prints as user:***@host/db. With no '@', or with the first colon after the '@'
  // (a host:port and no password), the URI is printed whole.
  if (at == std::string::npos || colon == std::string::npos || colon > at) return db;
  return db.substr(0, colon + 1) + "***" + db.substr(at);
}

// The picture the build takes of the game, beside the server or in the
// installed game's folder; "" when there is none.
std::string BuiltScreenshot() {
  std::error_code ec;
  // The executable's own directory is found through the Linux /proc link. If the link cannot be
  // read, there is no default picture.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  // Two places are checked in order: beside the executable, then under the build-defined asset
  // path relative to it. The first regular file wins, and an error on the first only moves on to
  // the second.
  for (const std::filesystem::path& candidate :
       {exe.parent_path() / "scores-screenshot.png", exe.parent_path() / GRIMVALE_ASSETS_FROM_BIN / "scores-screenshot.png"}) {
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
  }
  return "";
}

// Exit status 2 marks a mistake on the command line. Failures at run time, in Remove and after
// Open, return 1.
int Fail(const std::string& message) {
  std::fprintf(stderr, "grimvale-scores: %s\n(grimvale-scores --help lists the options)\n", message.c_str());
  return 2;
}

// --remove and --remove-name: the store alone, no listening.
int Remove(const scores::Config& config, const std::string& id, const std::string& name) {
  // A single store connection is enough for one removal.
  std::unique_ptr<scores::Store> store = scores::MakeStore(config.db, 1);
  std::string error;
  if (!store->Open(error)) {
    std::fprintf(stderr, "grimvale-scores: %s\n", error.c_str());
    return 1;
  }
  // Stored names are in code page 866, so the UTF-8 name from the command line is converted before
  // an exact match. The id was already checked by main to be 1 to 0x7FFFFFFF, so atoll cannot
  // overflow here.
  const std::int64_t removed =
      id.empty() ? store->RemoveName(Utf8ToCp866(name), error) : store->RemoveId(std::atoll(id.c_str()), error);
  if (removed < 0) {
    std::fprintf(stderr, "grimvale-scores: cannot remove: %s\n", error.c_str());
    return 1;
  }
  std::printf("grimvale-scores: removed %lld score%s\n", static_cast<long long>(removed), removed == 1 ? "" : "s");
  // Exit status 1 when nothing matched, so a script can tell a missing id or name from a removal.
  return removed > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  scores::Config config;
  std::string removeId, removeName;
  bool remove = false;
  // The three timeouts are held in whole seconds while the options are parsed. They are written
  // back to the config in milliseconds after the loop.
  int requestSeconds = config.requestMs / 1000, readSeconds = config.readMs / 1000, idleSeconds = config.idleMs / 1000;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--require-verified") {
      config.requireVerified = true;
      continue;
    }
    struct NumberOption {
      const char* name;
      long low, high;
      int* target;
    };
    // The upper bounds here are what the usage text promises. The 600-second cap on timeouts keeps
    // seconds times 1000 well inside an int.
    const NumberOption numbers[] = {
        {"--port", 0, 65535, &config.port},
        {"--uploads-per-minute", 1, 1000000, &config.uploadsPerMinute},
        {"--versions-per-minute", 1, 1000000, &config.versionsPerMinute},
        {"--pages-per-minute", 1, 1000000, &config.pagesPerMinute},
        {"--max-connections", 1, 100000, &config.maxConnections},
        {"--max-connections-per-address", 1, 100000, &config.maxConnectionsPerAddress},
        {"--db-connections", 1, 256, &config.dbConnections},
        {"--workers", 1, 256, &config.workers},
        {"--replay-workers", 1, 64, &config.replayWorkers},
        {"--replays-per-minute", 1, 1000000, &config.replaysPerMinute},
        {"--request-timeout", 1, 600, &requestSeconds},
        {"--read-timeout", 1, 600, &readSeconds},
        {"--idle-timeout", 1, 600, &idleSeconds},
    };
    struct TextOption {
      const char* name;
      std::string* target;
    };
    const TextOption texts[] = {
        {"--db", &config.db},
        {"--bind", &config.bind},
        {"--secret", &config.secretFile},
        {"--screenshot", &config.screenshot},
        {"--trusted-proxy", &config.trustedProxy},
        {"--remove-name", &removeName},
        {"--verifier", &config.verifier},
        {"--game-dir", &config.gameDir},
    };
    bool known = false;
    // An option in last place has no value after it. A known one reports that it needs a value;
    // anything else is unknown. --help and --require-verified are handled above, so they never
    // reach this check.
    if (i + 1 >= argc) {
      for (const auto& n : numbers) known = known || arg == n.name;
      for (const auto& t : texts) known = known || arg == t.name;
      known = known || arg == "--remove";
      return Fail(known ? arg + " needs a value" : "unknown option " + arg);
    }
    const char* value = argv[i + 1];
    // Every table entry is scanned, and a match writes through its pointer. A repeated option
    // simply replaces the earlier value.
    for (const auto& n : numbers) {
      if (arg != n.name) continue;
      long number = 0;
      if (!ParseNumber(value, n.low, n.high, number)) {
        return Fail(arg + ": '" + value + "' is not a whole number from " + std::to_string(n.low) + " to " +
                    std::to_string(n.high));
      }
      *n.target = static_cast<int>(number);
      known = true;
    }
    for (const auto& t : texts) {
      if (arg != t.name) continue;
      // An empty value is refused. An empty screenshot or verifier field means "look for the
      // default" below, and an empty database or bind address would only fail later.
      if (value[0] == '\0') return Fail(arg + ": the value is empty");
      *t.target = value;
      known = true;
    }
    if (arg == "--remove") {
      long number = 0;
      // The text itself is kept as the id, and Remove parses it again.
      if (!ParseNumber(value, 1, 0x7FFFFFFFL, number)) return Fail(arg + ": '" + value + "' is not a score's id");
      removeId = value;
      known = true;
    }
    if (!known) return Fail("unknown option " + arg);
    // Either removal option switches the program to a single removal and exit. The ++i below then
    // skips the option's value.
    remove = remove || arg == "--remove" || arg == "--remove-name";
    ++i;
  }
  config.requestMs = requestSeconds * 1000;
  config.readMs = readSeconds * 1000;
  config.idleMs = idleSeconds * 1000;
  // Only when no screenshot was given is the picture found by the build looked for. If none is
  // found the field stays empty and the landing page shows no image.
  if (config.screenshot.empty()) config.screenshot = BuiltScreenshot();
  if (config.verifier.empty()) {
    std::error_code ec;
    const std::filesystem::path beside = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "grimvale-verify";
    // The verifier default is set only if the file exists. Otherwise the field stays empty, the
    // Service builds no replay pool, and recordings are answered 503.
    if (!ec && std::filesystem::exists(beside, ec)) config.verifier = beside.string();
  }
  // This is checked after the loop, so the order the two options were given in does not matter.
  if (!removeId.empty() && !removeName.empty()) return Fail("--remove and --remove-name go one at a time");
  if (remove) return Remove(config, removeId, removeName);

  // The signals are taken by one waiting thread; every other thread, the
  // server's workers included, inherits the blocked mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // This must come before the Server is built. The Service's replay threads start in its
  // constructor and inherit whatever mask is in force at that moment.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a socket the peer has closed then yields an error on that write instead of ending
  // the process.
  signal(SIGPIPE, SIG_IGN);

  // The server is built only after the signal mask is in place. Building it sooner would leave its
  // threads open to SIGINT and SIGTERM.
  scores::Server server(config);
  std::string error;
  if (!server.Open(error)) {
    std::fprintf(stderr, "grimvale-scores: %s\n", error.c_str());
    return 1;
  }
  std::printf("grimvale-scores: listening on http://%s:%d, database %s\n", scores::HostForUrl(config.bind).c_str(),
              server.Port(), Printed(config.db).c_str());
  std::fflush(stdout);

  // sigwait takes one of the blocked stop signals synchronously on this thread. It then calls
  // Stop, which makes Run return on the main thread.
  std::thread waiter([&] {
    int received = 0;
    sigwait(&stopSignals, &received);
    std::printf("grimvale-scores: %s, stopping\n", received == SIGINT ? "SIGINT" : "SIGTERM");
    std::fflush(stdout);
    server.Stop();
  });
  // Run blocks until Stop or until the event loop runs out of work, driving every connection on
  // its threads.
  server.Run();
  // When the listener ended on its own, the waiter is woken to finish.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  std::printf("grimvale-scores: stopped\n");
  std::fflush(stdout);
  return 0;
}
