// Handler failure reports and readable type names.
#include "engine/core/guard.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/log.h"

namespace engine {

// Builds the names and the log line used to report a handler that threw.
std::string TypeName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle allocates its result with malloc, so the pointer must release it with free.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  constexpr std::string_view kEngine = "engine::";
  // rfind from position 0 matches only at the start, so engine:: inside template arguments stays.
  if (name.rfind(kEngine, 0) == 0) name.erase(0, kEngine.size());
  return name;
}

void ReportHandlerFailure(std::string_view handler, std::string_view what) {
  LogError(handler, " failed: ", what);
}

std::string HandlerName(const Component& component, std::string_view method) {
  std::string name = component.typeName();
  name += '.';
  name += method;
  name += " on \"" + component.name() + "\"";
  return name;
}

}  // namespace engine
