// The log line of a failed check.
#include "engine/core/check.h"

#include <string_view>

#include "engine/core/log.h"

namespace engine::detail {

void ReportFailedCheck(const char* what, const char* condition, const char* file, int line) {
  // The path from the source root is enough to find the place.
  std::string_view path(file);
  for (std::string_view root : {"/engine/", "/board/", "/level/", "/common/", "/economy/", "/map/",
                                "/ui/", "/presentation/", "/session/", "/net/", "/app/"}) {
    if (const auto at = path.rfind(root); at != std::string_view::npos) {
      path.remove_prefix(at + 1);
      break;
    }
  }
  LogError("CHECK: ", path, ":", line, ": ", condition, " failed (", what, ")");
}

}  // namespace engine::detail
