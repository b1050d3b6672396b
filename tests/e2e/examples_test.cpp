// The runner scripts shipped in examples/ (the README points players at them)
// still run: every line parses, and every picture they ask for is written
// into the folder the runner was started from.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace examplestest {
namespace {

namespace fs = std::filesystem;

struct Example {
  const char* file;
  const char* name;
};
// Failure messages name the case instead of dumping its bytes.
void PrintTo(const Example& c, std::ostream* os) { *os << c.name; }

class ExampleScriptTest : public ::testing::TestWithParam<Example> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("grimvale-example-" + std::string(GetParam().name) + "-" +
                                        std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "out");
    fs::create_directories(dir_ / "game");
    for (const char* sub : {"data", "sound", "wdata"}) {
      const fs::path from = fs::path(GRIMVALE_GAME_DIR) / sub;
      if (fs::exists(from)) fs::copy(from, dir_ / "game" / sub, fs::copy_options::recursive);
    }
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_P(ExampleScriptTest, RunsAndWritesEveryPicture) {
  const fs::path script = fs::path(GRIMVALE_SOURCE_DIR) / "examples" / GetParam().file;
  std::ifstream in(script);
  ASSERT_TRUE(in) << script;
  // The last frame the script acts in, and the pictures it asks for.
  long lastFrame = 0;
  std::vector<std::string> pictures;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line.substr(0, line.find('#')));
    long frame = 0;
    std::string verb, file;
    if (!(words >> frame >> verb)) continue;
    lastFrame = std::max(lastFrame, frame);
    if (verb == "screenshot" && words >> file) pictures.push_back(file);
  }
  ASSERT_GT(lastFrame, 0);
  ASSERT_FALSE(pictures.empty());
  const std::string command = "cd \"" + (dir_ / "out").string() + "\" && \"" + GRIMVALE_GAME_DIR +
                              "/grimvale-headless\" --game-dir \"" + (dir_ / "game").string() +
                              "\" --seed 1 --frames " + std::to_string(lastFrame) + " --script \"" + script.string() +
                              "\" 2>\"" + (dir_ / "stderr.txt").string() + "\"";
  const int status = std::system(command.c_str());
  std::ifstream err(dir_ / "stderr.txt");
  std::ostringstream errText;
  errText << err.rdbuf();
  ASSERT_EQ(status, 0) << errText.str();
  for (const std::string& picture : pictures) {
    const fs::path written = dir_ / "out" / picture;
    ASSERT_TRUE(fs::exists(written)) << picture;
    // A blank frame compresses to a few hundred bytes; a drawn scene does not.
    EXPECT_GT(fs::file_size(written), 20000u) << picture;
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleScriptTest,
                         ::testing::Values(Example{"walk.txt", "Walk"}, Example{"fight.txt", "Fight"},
                                           Example{"menus.txt", "MenuTour"}),
                         [](const ::testing::TestParamInfo<Example>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace examplestest
