// Two grimvale-scores processes on one PostgreSQL database behind nginx with
// TLS, configured by the sample in dist/: they act as one server. A token one
// hands out the other redeems, once; the limit per address holds across both;
// the table page shows every score, in Chromium, over TLS.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "tests/server/process_helpers.h"
#include "tests/server/server_fixture.h"

namespace servertest {
namespace {

// A port free on loopback now (the kernel's choice, released at once).
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0) {
    port = ntohs(a.sin_port);
  }
  ::close(fd);
  return port;
}

bool Accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

class NginxPairTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access("/usr/sbin/nginx", X_OK) != 0) GTEST_SKIP() << "nginx is not installed (scripts/install-deps.sh)";
    PgCluster& pg = PgCluster::Get();
    if (!pg.Ready()) GTEST_SKIP() << pg.Why();
    dir_ = FreshFolder("nginx-pair");
    ::chmod(dir_.c_str(), 0755);
    db_ = pg.FreshDatabase();
    ASSERT_FALSE(db_.empty());
  }
  void TearDown() override {
    for (pid_t pid : pids_) {
      kill(pid, SIGTERM);
      Wait(pid, 20s);
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  int StartServer(const std::string& name) {
    const std::string exe = std::string(GRIMVALE_GAME_DIR) + "/grimvale-scores";
    pids_.push_back(Spawn({exe, "--port", "0", "--db", db_, "--secret", (dir_ / "secret").string(), "--trusted-proxy",
                           "127.0.0.1", "--uploads-per-minute", "3"},
                          dir_ / (name + ".log")));
    return ListeningPort(dir_ / (name + ".log"));
  }

  fs::path dir_;
  std::string db_;
  std::vector<pid_t> pids_;
};

TEST_F(NginxPairTest, TwoServersOnOneDatabaseActAsOne) {
  const int a = StartServer("a");
  ASSERT_GT(a, 0) << ReadAll(dir_ / "a.log");
  const int b = StartServer("b");
  ASSERT_GT(b, 0) << ReadAll(dir_ / "b.log");

  // A throwaway certificate, and the sample configuration on loopback ports.
  ASSERT_EQ(Wait(Spawn({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                        "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", (dir_ / "key.pem").string(), "-out",
                        (dir_ / "cert.pem").string()},
                       dir_ / "openssl.txt"),
                 60s),
            0)
      << ReadAll(dir_ / "openssl.txt");
  std::string site = ReadAll(fs::path(GRIMVALE_SOURCE_DIR) / "dist" / "nginx-grimvale-scores.conf");
  ASSERT_FALSE(site.empty());
  const int http = FreePort(), tls = FreePort();
  Replace(site, "    listen 80;\n", "    listen 127.0.0.1:" + std::to_string(http) + ";\n");
  Replace(site, "    listen [::]:80;\n", "");
  Replace(site, "    listen 443 ssl;\n", "    listen 127.0.0.1:" + std::to_string(tls) + " ssl;\n");
  Replace(site, "    listen [::]:443 ssl;\n", "");
  Replace(site, "127.0.0.1:8081", "127.0.0.1:" + std::to_string(a));
  Replace(site, "127.0.0.1:8082", "127.0.0.1:" + std::to_string(b));
  Replace(site, "/etc/ssl/certs/scores.example.org.pem", (dir_ / "cert.pem").string());
  Replace(site, "/etc/ssl/private/scores.example.org.key", (dir_ / "key.pem").string());
  std::ofstream(dir_ / "site.conf") << site;
  const std::string d = dir_.string();
  std::ofstream(dir_ / "nginx.conf") << (::geteuid() == 0 ? "user nobody nogroup;\n" : "")
                                     << "worker_processes 1;\npid " << d << "/nginx.pid;\nerror_log " << d
                                     << "/error.log;\nevents { worker_connections 256; }\nhttp {\n  access_log " << d
                                     << "/access.log;\n  client_body_temp_path " << d << "/body;\n  proxy_temp_path " << d
                                     << "/proxy;\n  fastcgi_temp_path " << d << "/fastcgi;\n  uwsgi_temp_path " << d
                                     << "/uwsgi;\n  scgi_temp_path " << d << "/scgi;\n  include " << d
                                     << "/site.conf;\n}\n";
  pids_.push_back(Spawn({"/usr/sbin/nginx", "-p", d, "-e", d + "/error.log", "-c", d + "/nginx.conf", "-g", "daemon off;"},
                        dir_ / "nginx.txt"));
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!(Accepts(http) && Accepts(tls)) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(Accepts(http) && Accepts(tls)) << ReadAll(dir_ / "nginx.txt") << ReadAll(dir_ / "error.log");

  // Through nginx, every request comes from 127.0.0.1, the client's own
  // address named by nginx: the limit of 3 uploads a minute holds although
  // the uploads alternate between the two servers.
  httplib::Client proxy("127.0.0.1", http);
  EXPECT_EQ(GameUpload(proxy, 3000, "ПЕРВЫЙ"), "OK");
  EXPECT_EQ(GameUpload(proxy, 2000, "ВТОРОЙ"), "OK");
  EXPECT_EQ(GameUpload(proxy, 1000, "ТРЕТИЙ"), "OK");
  EXPECT_EQ(GameUpload(proxy, 500, "ЧЕТВЁРТЫЙ"), "ERROR too many uploads");
  // nginx took turns: both servers answered some of the game's requests.
  EXPECT_NE(ReadAll(dir_ / "a.log").find(" 127.0.0.1 GET /cgi/version.pl?"), std::string::npos);
  EXPECT_NE(ReadAll(dir_ / "b.log").find(" 127.0.0.1 GET /cgi/version.pl?"), std::string::npos);

  // A token from A, redeemed at B once, from a client of its own.
  auto from = [](const char* source) {
    return [source](int fd) {
      sockaddr_in s{};
      s.sin_family = AF_INET;
      inet_pton(AF_INET, source, &s.sin_addr);
      ::bind(fd, reinterpret_cast<sockaddr*>(&s), sizeof s);
    };
  };
  httplib::Client toA("127.0.0.1", a), toB("127.0.0.1", b);
  toA.set_socket_options(from("127.0.0.7"));
  toB.set_socket_options(from("127.0.0.7"));
  auto version = toA.Get(Query(score_scheme::kVersionQuery));
  ASSERT_TRUE(version);
  const std::string letters = score_scheme::PackLetters(score_scheme::BuildPayload(
      4000, Utf8ToCp866("СТРАННИК"), Utf8ToCp866("ДАЛЬ"), score_scheme::HandedOutValue(version->body)));
  auto atB = toB.Get(UploadTarget(letters));
  ASSERT_TRUE(atB);
  EXPECT_EQ(atB->body, "OK");
  auto again = toA.Get(UploadTarget(letters));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->body, "ERROR bad token");

  // Over TLS: the version query, and the health check a load balancer polls.
  const std::string base = "https://127.0.0.1:" + std::to_string(tls);
  ASSERT_EQ(Wait(Spawn({"curl", "-sS", "--max-time", "10", "--cacert", (dir_ / "cert.pem").string(), base + "/healthz"},
                       dir_ / "health.txt"),
                 30s),
            0);
  EXPECT_EQ(ReadAll(dir_ / "health.txt"), "OK");

  // One table page with the scores both servers stored, in Chromium.
  const int probe = RunChromium({"--dump-dom", "data:text/html,<p>ready</p>"}, dir_ / "c0", dir_ / "probe.txt");
  if (probe != 0) GTEST_SKIP() << "headless Chromium cannot run here: " << ReadAll(dir_ / "probe.txt").substr(0, 400);
  ASSERT_EQ(RunChromium({"--ignore-certificate-errors", "--dump-dom", score_scheme::TableUrl(base) + "&all&lang=ru"},
                        dir_ / "c1", dir_ / "dom.txt"),
            0);
  const std::string dom = ReadAll(dir_ / "dom.txt");
  for (const char* shown : {"СТРАННИК", "ПЕРВЫЙ", "ВТОРОЙ", "ТРЕТИЙ", "ТАБЛИЦА РЕКОРДОВ"}) {
    EXPECT_NE(dom.find(shown), std::string::npos) << shown;
  }
  EXPECT_EQ(dom.find("ЧЕТВЁРТЫЙ"), std::string::npos);
  EXPECT_LT(dom.find("СТРАННИК"), dom.find("ПЕРВЫЙ")) << "best first";
}

}  // namespace
}  // namespace servertest
