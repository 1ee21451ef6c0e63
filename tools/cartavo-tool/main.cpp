// cartavo-tool: the system's coordinate and data handling without a window.
#include <iostream>

#include "toolkit.h"

namespace {

// Commands come from a std::map, so they are listed in name order. Each shows its usage after the
// name and its summary on an indented line below.
void PrintUsage(std::ostream& out) {
  out << "usage: cartavo-tool COMMAND [OPTIONS] [FILES] [< input]\n\n"
         "Commands without file arguments read one item per line from standard input and\n"
         "write one result line per input line; a line that fails reads\n"
         "\"error: <reason>\" and the exit status is 1.\n\n"
         "commands:\n";
  for (const auto& [name, c] : tool::Commands()) {
    out << "  " << name << (c.usage.empty() ? "" : " " + c.usage) << "\n      " << c.summary << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  // Running with no command is an error: usage goes to standard error with status 2. --help or -h
  // prints usage to standard output with status 0.
  if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
    PrintUsage(argc < 2 ? std::cerr : std::cout);
    return argc < 2 ? 2 : 0;
  }
  const auto& commands = tool::Commands();
  auto it = commands.find(argv[1]);
  if (it == commands.end()) {
    std::cerr << "cartavo-tool: unknown command " << argv[1] << "\n";
    PrintUsage(std::cerr);
    return 2;
  }
  // The command sees only the arguments that follow its own name.
  std::vector<std::string> args(argv + 2, argv + argc);
  try {
    return it->second.run(args);
  } catch (const tool::UsageError& e) {
    std::cerr << "cartavo-tool " << it->first << ": " << e.what() << "\nusage: cartavo-tool " << it->first << " "
              << it->second.usage << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "cartavo-tool " << it->first << ": " << e.what() << "\n";
    return 1;
  }
}
