// Component registration and the data fields of the tutorial and camera-fitting components.
#include "presentation/presentation_components.h"

#include <string>
#include <vector>

#include "presentation/aspect_camera.h"
#include "presentation/hand_tutorial.h"
#include "presentation/tutorial.h"
#include "presentation/tutorial_manager.h"

namespace prismdrop {

namespace {

// The map path goes through a local string and is assigned only when Read reports the field;
// otherwise c.map keeps the value it had.
void ReadAspectCameraFields(AspectCamera& c, engine::FieldReader& f) {
  std::string map;
  if (f.Read("map", map)) c.map = map;
  f.Read("topPanel", c.topPanel);
}

// The paths replace the whole picture list at once. An index read into i lasts only until the
// component is next enabled, since Tutorial::OnEnable sets it back to 0.
void ReadTutorialFields(Tutorial& t, engine::FieldReader& f) {
  std::vector<std::string> paths;
  if (f.Read("sprites", paths)) t.sprites.assign(paths.begin(), paths.end());
  f.Read("image", t.image);
  f.Read("i", t.i);
}

void ReadTutorialManagerFields(TutorialManager& t, engine::FieldReader& f) {
  f.Read("tutorial", t.tutorial);
  f.Read("text", t.text);
  f.Read("canvas", t.canvas);
}

}  // namespace

// The strings are the registered names, independent of the C++ identifiers: renaming a method in
// code leaves its string as it was, and data that uses a name needs the string unchanged.
void RegisterPresentationComponents(engine::ComponentRegistry& registry) {
  registry.Add<AspectCamera>("AspectCamera", &ReadAspectCameraFields)
      .Method("SetMapSprite", &AspectCamera::SetMapSprite);
  registry.Add<Tutorial>("Tutorial", &ReadTutorialFields)
      .Method("Next", &Tutorial::Next)
      .Method("Back", &Tutorial::Back)
      .Method("SetImage", &Tutorial::SetImage);
  registry.Add<TutorialManager>("TutorialManager", &ReadTutorialManagerFields)
      .Method("CheckNewTarget", &TutorialManager::CheckNewTarget)
      .Method("DisableTutorial", &TutorialManager::DisableTutorial)
      .Method("ShowStarsTutorial", &TutorialManager::ShowStarsTutorial);
  registry
      .Add<HandTutorial>("HandTutorial",
                         [](HandTutorial& h, engine::FieldReader& f) {
                           // The hand's speed and start offset are compile-time constants, so this
                           // handle is the one thing the data sets.
                           f.Read("tutorialManager", h.tutorialManager);
                         })
      .Method("PrepareAnimateHand", &HandTutorial::PrepareAnimateHand);
}

}  // namespace prismdrop
