// Checks in the code, for the two kinds of error:
//   ENGINE_ASSERT(condition): a broken invariant is a bug. In a debug build (no NDEBUG) the
//     failed condition is logged with its file and line and the program traps, so a debugger
//     stops there; in a release build it is logged once per place and the program goes on.
//   ENGINE_FAIL_RETURN(condition[, value]): an operation that cannot go on (a missing object,
//     bad data) logs the failed condition with its file and line and returns `value` (nothing in
//     a void function). Never silent.
// Where the design makes a missing object a plain no-op, code keeps its quiet `if (!x) return;`.
#pragma once

namespace engine::detail {

// Writes "CHECK: file:line: condition failed (what)" as an error line.
void ReportFailedCheck(const char* what, const char* condition, const char* file, int line);

}  // namespace engine::detail

#ifndef NDEBUG
#define ENGINE_ASSERT(condition)                                                        \
  do {                                                                                  \
    if (!(condition)) {                                                                 \
      ::engine::detail::ReportFailedCheck("assertion", #condition, __FILE__, __LINE__); \
      __builtin_trap();                                                                 \
    }                                                                                   \
  } while (false)
#else
#define ENGINE_ASSERT(condition)                                                          \
  do {                                                                                    \
    if (!(condition)) {                                                                   \
      static bool reported_ = false;                                                      \
      if (!reported_) {                                                                   \
        reported_ = true;                                                                 \
        ::engine::detail::ReportFailedCheck("assertion", #condition, __FILE__, __LINE__); \
      }                                                                                   \
    }                                                                                     \
  } while (false)
#endif

#define ENGINE_FAIL_RETURN(condition, ...)                                             \
  do {                                                                                 \
    if (!(condition)) {                                                                \
      ::engine::detail::ReportFailedCheck("returned", #condition, __FILE__, __LINE__); \
      return __VA_ARGS__;                                                              \
    }                                                                                  \
  } while (false)
