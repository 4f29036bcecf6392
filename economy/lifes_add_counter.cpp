// The life-restore countdown, its catch-up and its label.
#include "economy/lifes_add_counter.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "economy/date_time_text.h"
#include "economy/init_script.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace {

constexpr const char* kFullLabel = "   Full";

}  // namespace

void LIFESAddCounter::Start() {
  text = GetComponent<engine::Text>();
  if (InitScript::Instance) {
    const InitScript& wallet = *InitScript::Instance;
    TotalTimeForRestLife = wallet.TotalTimeForRestLifeHours * 60.0f * 60.0f +
                           wallet.TotalTimeForRestLifeMin * 60.0f + wallet.TotalTimeForRestLifeSec;
  }
}

void LIFESAddCounter::OnEnable() {
  startTimer = false;
}

void LIFESAddCounter::ResetTimer() {
  InitScript::RestLifeTimer = TotalTimeForRestLife;
}

void LIFESAddCounter::TimeCount(float tick) {
  if (InitScript::RestLifeTimer <= 0.0f) ResetTimer();
  InitScript::RestLifeTimer -= tick;
  if (InitScript::RestLifeTimer <= 1.0f && InitScript::Instance &&
      InitScript::lifes() < InitScript::Instance->CapOfLife) {
    InitScript::Instance->AddLife(1);
    ResetTimer();
  }
}

bool LIFESAddCounter::CheckPassedTime() {
  const WallTime now = WallClock::Now();
  if (InitScript::DateOfExit.empty() || InitScript::DateOfExit == DateTimeText(ZeroDateTime())) {
    InitScript::DateOfExit = DateTimeText(now);
  }
  const WallTime exit = ParseDateTimeOrNow(InitScript::DateOfExit, "DateOfExit");
  double elapsed = std::chrono::duration<double>(now - exit).count();
  // An exit time in the future (the clock was set back) is no absence; counting it would push
  // the countdown above a full period.
  if (elapsed < 0.0) elapsed = 0.0;
  if (!InitScript::Instance) return false;
  InitScript& wallet = *InitScript::Instance;
  const double missing = static_cast<double>(wallet.CapOfLife - InitScript::lifes());
  if (elapsed > static_cast<double>(TotalTimeForRestLife) * missing) {
    wallet.RestoreLifes();
    InitScript::RestLifeTimer = 0.0f;
    return false;
  }
  TimeCount(static_cast<float>(elapsed));
  return true;
}

std::string LIFESAddCounter::FormatTimeLeft(float seconds, bool withHours) {
  const double t = seconds > 0.0f ? static_cast<double>(seconds) : 0.0;
  char buffer[48];
  if (!withHours) {
    const double m = std::floor(t / 60.0);
    const double s = std::floor(t - 60.0 * m);
    std::snprintf(buffer, sizeof buffer, "%02.0f:%02.0f", m, s);
  } else {
    const double h = std::floor(t / 3600.0);
    const double m = std::floor((t - 3600.0 * h) / 60.0);
    const double s = std::floor(t - 3600.0 * h - 60.0 * m);
    std::snprintf(buffer, sizeof buffer, "%02.0f:%02.0f:%02.0f", h, m, s);
  }
  return buffer;
}

void LIFESAddCounter::Update() {
  if (!InitScript::Instance) return;
  const InitScript& wallet = *InitScript::Instance;
  if (CountdownRunsElsewhere()) {
    // Nothing to catch up on when this label takes over: the countdown ran until now.
    startTimer = true;
  } else {
    if (!startTimer) {
      InitScript::DateOfRestLife = WallClock::Now();
      if (InitScript::lifes() < wallet.CapOfLife && CheckPassedTime()) startTimer = true;
    }
    if (startTimer) {
      TimeCount(engine::Time::deltaTime());
      driver_ = this;
      drivenFrame_ = engine::Time::frameCount();
    }
  }

  if (InitScript::lifes() < wallet.CapOfLife) {
    const std::string label =
        FormatTimeLeft(InitScript::RestLifeTimer, wallet.TotalTimeForRestLifeHours > 0.0f);
    if (text) {
      text->enabled(true);
      text->text = label;
    }
    InitScript::timeForReps = label;
  } else if (text) {
    text->text = kFullLabel;
  }
}

bool LIFESAddCounter::CountdownRunsElsewhere() const {
  const uint64_t frame = engine::Time::frameCount();
  return driver_ && driver_.get() != this && drivenFrame_ <= frame && drivenFrame_ + 1 >= frame;
}

void LIFESAddCounter::OnApplicationPause(bool paused) {
  if (paused) {
    InitScript::DateOfExit = DateTimeText(WallClock::Now());
  } else {
    startTimer = false;
  }
}

void LIFESAddCounter::OnApplicationQuit() {
  InitScript::DateOfExit = DateTimeText(WallClock::Now());
}
