// The game's entry point.
#include <iostream>
#include <string>

#include "app/launch.h"

int GrimvaleMain();

int main(int argc, char** argv) {
  std::string error;
  if (!ParseLaunchOptions(argc, argv, error)) {
    std::cerr << "grimvale: " << error << "\n";
    return 2;
  }
  return GrimvaleMain();
}
