// Opening the privacy-policy page.
#include "ui/privacy_policy.h"

#include "engine/core/application.h"
#include "engine/core/log.h"

void PrivacyPolicy::PolicyButton() {
  if (url.empty()) {
    engine::LogWarning("PrivacyPolicy: no page address is set on \"", name(), "\"");
    return;
  }
  engine::Application::OpenURL(url);
}
