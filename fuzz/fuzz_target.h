// One body per fuzz target, compiled twice: as libFuzzer's entry point in the
// fuzz build (GRIMVALE_LIBFUZZER), and into the test suite, where it is
// registered by name so that the seeds and the regression inputs run through
// exactly the same checks under the sanitizers.
//
//   GRIMVALE_FUZZ_TARGET(settings) {
//     ... read data[0..size) ...
//     FUZZ_CHECK(property);
//     return 0;
//   }
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A property every input must keep; a break aborts, which libFuzzer reports
// as a crash with the input that caused it.
#define FUZZ_CHECK(cond)                                                                       \
  do {                                                                                         \
    if (!(cond)) {                                                                             \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);      \
      std::abort();                                                                            \
    }                                                                                          \
  } while (0)

#ifdef GRIMVALE_LIBFUZZER

#define GRIMVALE_FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)

#else

#include <map>
#include <string>

namespace fuzzing {
using Target = int (*)(const std::uint8_t* data, std::size_t size);
inline std::map<std::string, Target>& Targets() {
  static std::map<std::string, Target> targets;
  return targets;
}
inline bool Register(const char* name, Target target) {
  Targets()[name] = target;
  return true;
}
}  // namespace fuzzing

#define GRIMVALE_FUZZ_TARGET(name)                                                                           \
  static int FuzzTarget_##name(const std::uint8_t* data, std::size_t size);                                  \
  [[maybe_unused]] static const bool kFuzzTargetRegistered_##name = ::fuzzing::Register(#name, FuzzTarget_##name); \
  static int FuzzTarget_##name(const std::uint8_t* data, std::size_t size)

#endif
