// AnimationManager: the sound and music switches, the rate button, the rewarded video and the
// information and game-over panels.
#include "common/sound_base.h"
#include "economy/init_script.h"
#include "engine/audio/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/check.h"
#include "engine/core/settings.h"
#include "ui/animation_manager.h"
#include "ui/ui_sounds.h"

namespace prismdrop {

namespace {

engine::AudioSource* EffectsPlayer() {
  // A scene without the sound objects (the start screen, a tool's scene) plays nothing.
  return SoundBase::Instance ? SoundBase::Instance->audioSource.get() : nullptr;
}

engine::AudioSource* MusicPlayer() {
  engine::GameObject* music = engine::GameObject::Find("Music");
  return music ? music->GetComponent<engine::AudioSource>() : nullptr;
}

// Flips one channel: its "off" picture shown means the channel is off now. Stores the new
// volume (1 or 0) under `key` and flushes the stored settings.
void FlipChannel(engine::GameObject* off, engine::AudioSource* player, bool& flag,
                 const char* key) {
  const bool turnOn = off != nullptr && off->activeSelf();
  const float volume = turnOn ? 1.0f : 0.0f;
  if (player) player->volume = volume;
  flag = turnOn;
  if (off) off->SetActive(!turnOn);
  engine::Settings::SetInt(key, static_cast<int>(volume));
  engine::Settings::Save();
}

}  // namespace

void AnimationManager::ShowSwitchStates() {
  SetChildActive("Image/Sound/SoundOff", engine::Settings::GetInt("Sound", 0) == 0);
  SetChildActive("Image/Music/MusicOff", engine::Settings::GetInt("Music", 0) == 0);
}

void AnimationManager::SoundOff(engine::GameObject* off) {
  FlipChannel(off, EffectsPlayer(), InitScript::sound, "Sound");
}

void AnimationManager::MusicOff(engine::GameObject* off) {
  FlipChannel(off, MusicPlayer(), InitScript::music, "Music");
}

void AnimationManager::GoRate() {
  // Rated only once the store page really opened; without an address nothing happens.
  ENGINE_FAIL_RETURN(InitScript::Instance);  // the game scene holds the wallet
  if (InitScript::Instance->RateURL.empty()) return;
  if (!engine::Application::OpenURL(InitScript::Instance->RateURL)) return;
  engine::Settings::SetInt("Rated", 1);
  engine::Settings::Save();
}

RewardedAdsType AnimationManager::GetReward() const {
  if (name() == "GemsShop") return RewardedAdsType::GetGems;
  if (name() == "LiveShop") return RewardedAdsType::GetLifes;
  return RewardedAdsType::GetGoOn;
}

void AnimationManager::ShowAds() {
  ENGINE_ASSERT(InitScript::Instance);  // the game scene holds the wallet
  if (InitScript::Instance) {
    InitScript::Instance->currentReward = GetReward();
    InitScript::Instance->ShowRewardedAds();
  }
  CloseMenu();
}

void AnimationManager::Info() {
  ui::PlayClick();
  ShowGlobalPanel("Tutorial");
}

void AnimationManager::ShowInfo() {
  ShowGlobalPanel("BoostInfo");
}

void AnimationManager::ShowGameOver() {
  ui::PlayGameOver(1);
  if (engine::GameObject* panel = engine::GameObject::Find("Canvas/MenuGameOver"))
    panel->SetActive(true);
}

void AnimationManager::SoundOffAt(const std::string& path) {
  SoundOff(Child(path.empty() ? "Image/Sound/SoundOff" : path));
}

void AnimationManager::MusicOffAt(const std::string& path) {
  MusicOff(Child(path.empty() ? "Image/Music/MusicOff" : path));
}

}  // namespace prismdrop
