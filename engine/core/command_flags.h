// CommandFlags: the command line of a small program, read one argument at a time. The program
// asks in turn whether the next argument is a switch ("--all"), a flag with its value
// ("--assets DIR", "--seed 7") or a plain argument (a file); when none of its questions fits,
// the argument is unknown and the program prints its usage.
//
//   engine::CommandFlags flags(argc, argv);
//   while (flags.More()) {
//     if (flags.Switch("--all")) all = true;
//     else if (flags.Number("--seed", seed)) {}
//     else if (flags.Plain(file)) {}
//     else return Usage();
//   }
//   if (!flags.ok()) return Usage();
#pragma once

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/whole_number.h"

namespace engine {

class CommandFlags {
 public:
  CommandFlags(int argc, char** argv) : args_(argv + (argc > 0 ? 1 : 0), argv + argc) {}

  bool More() const { return next_ < args_.size(); }
  // Every number read so far was one (a flag whose value is not a number spoils the line).
  bool ok() const { return ok_; }

  // The next argument is the switch `name`: read.
  bool Switch(std::string_view name) {
    if (!More() || args_[next_] != name) return false;
    ++next_;
    return true;
  }
  // The next arguments are `name VALUE`: both read, VALUE in `out`. A `name` without a value
  // is left unread (so it is unknown).
  bool Text(std::string_view name, std::string& out) {
    if (next_ + 1 >= args_.size() || args_[next_] != name) return false;
    out = args_[next_ + 1];
    next_ += 2;
    return true;
  }
  // `name N` with N a whole number of type T of at least `min`; read either way, and a value that
  // is not such a number makes ok() false and leaves `out` as it was.
  template <class T>
  bool Number(std::string_view name, T& out, T min = std::numeric_limits<T>::lowest()) {
    std::string text;
    if (!Text(name, text)) return false;
    const auto n = ParseWholeNumber<T>(text);
    if (n && *n >= min)
      out = *n;
    else
      ok_ = false;
    return true;
  }
  // The next argument when it is not a flag (does not start with "--"): read into `out`.
  bool Plain(std::string& out) {
    if (!More() || std::string_view(args_[next_]).starts_with("--")) return false;
    out = args_[next_++];
    return true;
  }

 private:
  std::vector<std::string> args_;
  std::size_t next_ = 0;
  bool ok_ = true;
};

}  // namespace engine
