// Application: pause/quit notifications and opening web addresses without a shell.
#include "engine/core/application.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>

#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "engine/core/world.h"

namespace engine {

namespace {

// Filters web addresses before any process is started for them, and passes pause and quit
// notifications on to the world. OpenURL asks IsOpenableUrl first, then gives the address to the
// replaceable function held here or, while that is empty, to LaunchBrowser. SetUrlOpener and Reset
// change that same function-local static.
std::function<bool(const std::string&)>& Opener() {
  static std::function<bool(const std::string&)> opener;
  return opener;
}

// Only `s` is lowered, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  }
  return true;
}

// Starts xdg-open with the address as its only argument. The child forks again and exits, so the
// browser is adopted by init and never left as a zombie of ours.
bool LaunchBrowser(const std::string& url) {
  pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    pid_t grandchild = ::fork();
    if (grandchild == 0) {
      char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
      ::execvp("xdg-open", argv);
      ::_exit(127);
    }
    ::_exit(grandchild < 0 ? 1 : 0);
  }
  int status = 0;
  // A signal can interrupt the wait. Without the retry, `status` would still be 0, which reads as
  // a clean exit.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool Application::IsOpenableUrl(std::string_view url) {
  std::string_view rest;
  if (StartsWithNoCase(url, "https://")) {
    rest = url.substr(8);
  } else if (StartsWithNoCase(url, "http://")) {
    rest = url.substr(7);
  } else {
    return false;
  }
  if (rest.empty() || rest.front() == '/') return false;  // no host
  for (char ch : url) {
    // Unsigned, so that bytes from 0x80 up do not turn negative and fall under the 0x20 limit.
    auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

bool Application::OpenURL(std::string_view url) {
  if (!IsOpenableUrl(url)) {
    LogWarning("Application: refused to open \"", url, "\" (only http and https addresses)");
    return false;
  }
  std::string address(url);
  bool ok = Opener() ? Opener()(address) : LaunchBrowser(address);
  if (!ok) LogError("Application: could not start the browser for ", address);
  return ok;
}

void Application::SetUrlOpener(std::function<bool(const std::string&)> opener) {
  Opener() = std::move(opener);
}

void Application::NotifyPause(bool paused) {
  // Components hear only of changes; a repeated notification stops here.
  if (paused_ == paused) return;
  paused_ = paused;
  World::NotifyApplicationPause(paused);
}

void Application::NotifyQuit() {
  // Components go first, so settings they change while quitting are still saved.
  World::NotifyApplicationQuit();
  Settings::Save();
}

void Application::Reset() {
  quitRequested_ = false;
  paused_ = false;
  targetFrameRate_ = 60;
  Opener() = nullptr;
}

}  // namespace engine
