// Every fuzz target's seeds (fuzz/corpus/NAME/) and regression inputs
// (tests/fuzz/NAME/: inputs that once broke a reader or sit on an edge) run
// through the target's own checks; a broken check aborts the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"

namespace fuzztest {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> TargetNames() {
  std::vector<std::string> names;
  for (const auto& [name, target] : fuzzing::Targets()) names.push_back(name);
  return names;
}

std::vector<fs::path> Inputs(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  return files;
}

class FuzzInputsTest : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzInputsTest, SeedsAndRegressionInputsKeepEveryCheck) {
  const std::string name = GetParam();
  const fuzzing::Target target = fuzzing::Targets().at(name);
  const std::vector<fs::path> seeds = Inputs(fs::path(GRIMVALE_SOURCE_DIR) / "fuzz" / "corpus" / name);
  EXPECT_FALSE(seeds.empty()) << "every target has a seed corpus";
  std::vector<fs::path> inputs = seeds;
  for (const fs::path& p : Inputs(fs::path(GRIMVALE_SOURCE_DIR) / "tests" / "fuzz" / name)) inputs.push_back(p);
  for (const fs::path& p : inputs) {
    std::ifstream in(p, std::ios::binary);
    const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    SCOPED_TRACE(p.string());
    EXPECT_EQ(target(bytes.data(), bytes.size()), 0);
  }
  // The empty input, which every reader meets first.
  EXPECT_EQ(target(nullptr, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputsTest, ::testing::ValuesIn(TargetNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace fuzztest
