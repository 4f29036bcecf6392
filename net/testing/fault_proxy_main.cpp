// prismdrop-fault-proxy TARGET: the tests' fault proxy as a program, for test drivers written in
// other languages (the explorer). It listens on 127.0.0.1 on a free port, prints
// "listening 127.0.0.1:PORT", then reads one fault per line on standard input ("none", "drop",
// "refuse", "cut", "delay MS"), answers "ok" (or "error: ..." for a line it does not know) and
// ends at the end of its input.
#include <iostream>
#include <sstream>
#include <string>

#include "net/testing/fault_proxy.h"

namespace {

using prismdrop::testing_server::Fault;

// The fault a line names, with its delay; false for a line that names none.
bool ParseFault(const std::string& line, Fault* fault, std::chrono::milliseconds* delay) {
  std::istringstream words(line);
  std::string name;
  words >> name;
  for (const Fault known : {Fault::kNone, Fault::kDrop, Fault::kRefuse, Fault::kCutMidCall}) {
    if (name == prismdrop::testing_server::FaultName(known)) {
      *fault = known;
      return words.peek() == std::char_traits<char>::eof();
    }
  }
  long long ms = -1;
  if (name != "delay" || !(words >> ms) || ms < 0) return false;
  *fault = Fault::kDelay;
  *delay = std::chrono::milliseconds(ms);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: prismdrop-fault-proxy 127.0.0.1:PORT\n";
    return 2;
  }
  try {
    prismdrop::testing_server::FaultProxy proxy(argv[1]);
    std::cout << "listening " << proxy.endpoint() << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
      Fault fault = Fault::kNone;
      std::chrono::milliseconds delay{0};
      if (ParseFault(line, &fault, &delay)) {
        proxy.Set(fault, delay);
        std::cout << "ok" << std::endl;
      } else {
        std::cout << "error: not a fault: " << line << std::endl;
      }
    }
  } catch (const std::exception& error) {
    std::cerr << "prismdrop-fault-proxy: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
