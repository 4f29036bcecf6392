// example_api: a connectivity check. When its object is created it opens the facade and echoes
// "hello world", logging the server's answer. It takes no part in sign-in.
#pragma once

#include "engine/core/component.h"

namespace prismdrop {

class example_api : public engine::Component {
 protected:
  void Awake() override;
};

}  // namespace prismdrop
