// AnimationManager: the controller of every popup panel. One class serves all popups; what a
// handler does depends on the name of the panel object it sits on ("MenuPlay", "MenuPause",
// "MenuComplete", "PreFailed" ...). Opening a panel (activating it) plays its swish and prepares
// its children; the end of the panel's opening animation calls OnFinished; buttons call the
// handlers by name. The handlers move the level flow (LevelManager::gameStatus), the session state
// machine (GamState) and use the wallet (InitScript).
//
// Handler bodies are split by concern: animation_manager.cpp (opening, closing, the level flow
// buttons), animation_manager_settings.cpp (sound and music switches, rate, advertisements,
// information panels), animation_manager_continue.cpp (the offer to continue after the limit ran
// out), animation_manager_complete.cpp (stars and score counting of the level-complete popup).
#pragma once

#include <string>
#include <string_view>

#include "economy/ads/advertisement_service.h"
#include "economy/shop_handlers.h"
#include "engine/core/animator.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace prismdrop {

class AnimationManager : public engine::Component, public ShopHandlers {
 public:
  bool PlayOnShow = true;  // play the opening swish when the panel is shown

  // Panels that the Escape (Back) key closes.
  static bool ClosesOnEscape(std::string_view panelName);

  // --- Level flow ---
  void Play();
  void Next();
  void Again();
  void AgainGiveUp();
  void BackToMap();
  void CloseMenu() override;
  void PlayTutorial();
  // End of the panel's opening animation.
  void OnFinished();

  // --- Information panels, game over ---
  // How to play ("Tutorial") opens over this panel, which stays open beneath it, so closing it
  // goes back to where it was asked for.
  void Info();
  void ShowInfo();
  void ShowGameOver();

  // --- Settings, rating, advertisements ---
  // `off` is the switch's "off" picture: shown means the channel is off.
  void SoundOff(engine::GameObject* off);
  void MusicOff(engine::GameObject* off);
  void GoRate();
  void ShowAds();
  RewardedAdsType GetReward() const;

  // --- The offer to continue ("PreFailed") ---
  void BuyFailed(engine::GameObject* button);
  void GoOnFailed();
  void GiveUp();
  void WaitForGiveUp();

  // --- Level complete ---
  engine::Routine MenuComplete();
  engine::Routine MenuCompleteScoring();

  // --- Small helpers bound to animation events and buttons ---
  // Shows "Image/TargetCheck"n when `check`, "Image/TargetUnCheck"n otherwise.
  void TargetCheck(bool check, int n);
  void PlaySoundButton();
  void SwishSound();
  engine::Routine Close();

  // --- Forms of the handlers that scene data can call (one text or number argument) ---
  // The handlers that take an object get its path under the panel; "" names the usual child
  // ("Image/Sound/SoundOff", "Image/Music/MusicOff", "Buy").
  void SoundOffAt(const std::string& path);
  void MusicOffAt(const std::string& path);
  void BuyFailedAt(const std::string& path);
  void BuyLifeAt(const std::string& path) { BuyLife(Child(path)); }
  void CheckTarget(int n) { TargetCheck(true, n); }
  void UnCheckTarget(int n) { TargetCheck(false, n); }
  void StartMenuComplete() { StartRoutine(MenuComplete()); }
  void StartMenuCompleteScoring() { StartRoutine(MenuCompleteScoring()); }
  void StartClose() { StartRoutine(Close()); }

  // The child at `path` under this panel, or nullptr.
  engine::GameObject* Child(std::string_view path) const;
  // Shows or hides the child at `path` when it exists.
  void SetChildActive(std::string_view path, bool active) const;

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  bool Is(std::string_view panelName) const { return name() == panelName; }
  // Whether a panel shown after this one under the same parent lies over it.
  bool CoveredByAnotherPanel() const;
  // Whether any other panel under "CanvasGlobal" is still open.
  bool AnotherPanelOpen() const;
  // Opening steps of the panels that have their own.
  void ShowStoredStars();
  void ShowSwitchStates();
  void OpenContinueOffer();
  // The end of the offer's banner: no limit left means the level is lost.
  void FinishContinueOffer();
  void PrepareVideoButton();
  // The stars of a level popup: marks "Image/Star1".."Image/Star3".
  void ShowStarMarks(int count);
  // The banner of the offer to continue (the panel's own animator), or nullptr.
  engine::Animator* Banner() const;

  // The Escape (Back) key went down while this panel was the top-most one: its release closes
  // this panel and not the one beneath.
  bool escapeOnTop_ = false;
};

// Shows the direct child `name` of the scene object "CanvasGlobal" (logged when missing).
void ShowGlobalPanel(std::string_view name);

}  // namespace prismdrop
