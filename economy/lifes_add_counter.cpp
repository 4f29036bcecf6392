// The life-restore countdown, its catch-up and its label.
#include "economy/lifes_add_counter.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

#include "economy/date_time_text.h"
#include "economy/init_script.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace prismdrop {

namespace {

constexpr const char* kFullLabel = "   Full";

}  // namespace

void LIFESAddCounter::Start() {
  text = GetComponent<engine::Text>();
  // Before the wallet has woken (it may come later in the scene) there is nothing to read.
  if (InitScript::Instance) TotalTimeForRestLife = InitScript::Instance->RestorePeriodSeconds();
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
  // No wallet yet (it may come later in the scene): the life waits for the next tick.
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
  if (!InitScript::Instance) return false;  // the wallet may come later in the scene
  InitScript& wallet = *InitScript::Instance;
  const AbsenceCatchUp catchUp = CatchUpOn(elapsed);
  if (catchUp.lives >= wallet.CapOfLife - InitScript::lifes()) {
    wallet.RestoreLifes();
    InitScript::RestLifeTimer = 0.0f;
    return false;
  }
  if (catchUp.lives > 0) wallet.AddLife(catchUp.lives);
  InitScript::RestLifeTimer = static_cast<float>(catchUp.countdown);
  return true;
}

// The first life comes when the stored countdown is used up, then one per whole period: every
// life of the absence counts, and the part of the absence after the last one is carried into the
// countdown of the next, which is then in (0, period].
LIFESAddCounter::AbsenceCatchUp LIFESAddCounter::CatchUpOn(double elapsed) const {
  constexpr int kAllMissing = std::numeric_limits<int>::max();
  const double period = static_cast<double>(TotalTimeForRestLife);
  const double stored = InitScript::RestLifeTimer > 0.0f
                            ? static_cast<double>(InitScript::RestLifeTimer)
                            : period;  // a stopped countdown starts from a full period
  const double left = stored - elapsed;
  if (left > 0.0) return {0, left};
  if (period <= 0.0) return {kAllMissing, 0.0};  // no period: every life at once
  const double more = std::floor(-left / period);
  if (more >= static_cast<double>(kAllMissing - 1)) return {kAllMissing, 0.0};
  const int lives = 1 + static_cast<int>(more);
  return {lives, left + static_cast<double>(lives) * period};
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
  // Before the wallet has woken (it may come later in the scene) there is nothing to read.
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

}  // namespace prismdrop
