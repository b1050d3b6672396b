// The self-restart replaces the running process: whoever started the game (a
// terminal, a launcher, a supervisor) still holds it after the relaunch.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

namespace {

// Runs the probe and returns everything it printed.
std::string RunProbe(const std::string& args) {
  const std::string command = std::string(GRIMVALE_EXEC_PROBE) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  EXPECT_EQ(pclose(pipe), 0) << out;
  return out;
}

TEST(ExecRelaunch, TheNewCopyKeepsTheProcessIdAndArgumentsAndClosesTheFiles) {
  const std::string out = RunProbe("--data-dir '/tmp/a folder' --lang en");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(first copy: pid (\d+)\n)"))) << out;
  const std::string pid = m[1];
  ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(new copy: pid (\d+), file (\w+), args \[(.*)\]\n)"))) << out;
  EXPECT_EQ(m[1], pid) << "the same process, not a child";
  EXPECT_EQ(m[2], "closed") << "the old copy's files do not outlive it";
  EXPECT_EQ(m[3], "--data-dir /tmp/a folder --lang en");
}

TEST(ExecRelaunch, AFailedExecLeavesTheRunningCopyAsItWas) {
  const std::string out = RunProbe("--missing");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(first copy: pid (\d+)\n)"))) << out;
  const std::string pid = m[1];
  ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(goes on: pid (\d+), replaced 0, file open\n)"))) << out;
  EXPECT_EQ(m[1], pid);
}

}  // namespace
