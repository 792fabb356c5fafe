#pragma once
// The end of a forked child of a test: the program args[0] run with `args`.

#include <unistd.h>

#include <string>
#include <vector>

namespace test_support {

[[noreturn]] inline void ExecArgs(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

}  // namespace test_support
