// What the level flow asks of the layers built on top of it (the wallet and the map camera). The
// level engine cannot link those layers, so they install these calls when they are created and
// clear them when they go; an unset call does nothing and an unset value reads as its default.
#pragma once

#include <functional>

#include "common/boost_type.h"
#include "level/game_state.h"

struct LevelLinks {
  // --- The wallet (InitScript) ---
  static inline std::function<void(GameState)> CheckAdsEvents;
  static inline std::function<void(int)> AddLife;
  static inline std::function<void()> ShowRate;
  static inline std::function<void(BoostType)> SpendBoost;
  static inline std::function<int()> ShowRateEvery;         // default 0: never
  static inline std::function<bool()> losingLifeEveryGame;  // default false
  static inline std::function<void()> StoreDateOfExit;      // now, as the wallet writes dates
  // --- The HUD score bar (ProgressBarScript.UpdateDisplay): the filled fraction 0 .. 1 ---
  static inline std::function<void(float)> UpdateScoreBar;
  // --- The map camera (MapCamera) ---
  static inline std::function<void(float x)> SetMapCameraX;  // keeps its height
  static inline std::function<void(bool)> EnableMapCamera;

  static int RateEvery() { return ShowRateEvery ? ShowRateEvery() : 0; }
  static bool LosingLifeEveryGame() { return losingLifeEveryGame && losingLifeEveryGame(); }
  // Forgets every installed call (tests and tools).
  static void Reset() {
    CheckAdsEvents = nullptr;
    AddLife = nullptr;
    ShowRate = nullptr;
    SpendBoost = nullptr;
    ShowRateEvery = nullptr;
    losingLifeEveryGame = nullptr;
    StoreDateOfExit = nullptr;
    UpdateScoreBar = nullptr;
    SetMapCameraX = nullptr;
    EnableMapCamera = nullptr;
  }
};
