// A small program that relaunches itself the way the game does, for the test
// that the new copy keeps the process: it prints its process id, opens a file
// without close-on-exec, and becomes its own new copy, which prints its
// process id, its arguments and whether that file is still open.
//   grimvale-exec-probe [ARG...]           relaunches with the same ARGs
//   grimvale-exec-probe --missing [ARG...] the exec of a missing program fails
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/host.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  std::string args;
  for (int i = 1; i < argc; ++i) args += std::string(i > 1 ? " " : "") + argv[i];
  if (const char* fdText = std::getenv("GRIMVALE_EXEC_PROBE_FD")) {
    const int fd = std::atoi(fdText);
    std::printf("new copy: pid %d, file %s, args [%s]\n", static_cast<int>(getpid()),
                fcntl(fd, F_GETFD) == -1 ? "closed" : "open", args.c_str());
    return 0;
  }
  const int fd = open("/dev/null", O_RDONLY);
  if (fd < 0) return 2;
  std::printf("first copy: pid %d\n", static_cast<int>(getpid()));
  setenv("GRIMVALE_EXEC_PROBE_FD", std::to_string(fd).c_str(), 1);
  if (argc > 1 && std::string(argv[1]) == "--missing") {
    const bool replaced = PlatformReplaceProcess("/nonexistent/grimvale", {"grimvale"});
    std::printf("goes on: pid %d, replaced %d, file %s\n", static_cast<int>(getpid()), replaced ? 1 : 0,
                fcntl(fd, F_GETFD) == -1 ? "closed" : "open");
    return 0;
  }
  HostRestartSelf();
  std::printf("the relaunch failed\n");
  return 1;
}
