// The boundary around every handler the engine calls (component callbacks, routine steps,
// animation events, button clicks, event subscribers): an exception ends that handler only; one
// log line names the handler and the error, and the game keeps running.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <typeinfo>

namespace engine {

class Component;

// Readable class name of a type ("ItemScript"; namespaces kept, "engine::" dropped).
std::string TypeName(const std::type_info& type);

// Logs "<handler> failed: <what>" as an error. `handler` names what ran, for example
// "ItemScript.Update on \"Item\"".
void ReportHandlerFailure(std::string_view handler, std::string_view what);
// "Type.method on \"object\"" for a component's handler.
std::string HandlerName(const Component& component, std::string_view method);

// Runs `fn`; on an exception reports it under the name `describe()` builds (only on failure, so
// the happy path costs nothing) and returns false.
template <class Fn, class Describe>
bool RunGuarded(Fn&& fn, Describe&& describe) {
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    ReportHandlerFailure(describe(), e.what());
  } catch (...) {
    ReportHandlerFailure(describe(), "unknown exception");
  }
  return false;
}

}  // namespace engine
