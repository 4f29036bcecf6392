// The facade as tests make it: pointed at a test server (an in-process fake, a fault proxy or a
// real server on loopback), with a deadline of the test's choosing.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "net/server_api.h"
#include "net/server_settings.h"

namespace prismdrop {

namespace testing_server {

// A facade for the server at `endpoint` whose calls wait at most `deadline`, with its channel
// not opened yet: what the game has at its start, before the sign-in opens the channel.
std::unique_ptr<ServerApi> UnopenedServerApi(
    const std::string& endpoint,
    std::chrono::milliseconds deadline = std::chrono::seconds(kDefaultServerDeadlineSeconds));

// The same with its channel open (Init done), ready for calls.
std::unique_ptr<ServerApi> OpenServerApi(
    const std::string& endpoint,
    std::chrono::milliseconds deadline = std::chrono::seconds(kDefaultServerDeadlineSeconds));

}  // namespace testing_server

}  // namespace prismdrop
