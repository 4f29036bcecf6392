// Component registration and the data fields of the tutorial and camera-fitting components.
#include "presentation/presentation_components.h"

#include <string>
#include <vector>

#include "presentation/aspect_camera.h"
#include "presentation/tutorial.h"

namespace {

void ReadAspectCameraFields(AspectCamera& c, engine::FieldReader& f) {
  std::string map;
  if (f.Read("map", map)) c.map = map;
  f.Read("topPanel", c.topPanel);
}

void ReadTutorialFields(Tutorial& t, engine::FieldReader& f) {
  std::vector<std::string> paths;
  if (f.Read("sprites", paths)) t.sprites.assign(paths.begin(), paths.end());
  f.Read("image", t.image);
  f.Read("i", t.i);
}

}  // namespace

void RegisterPresentationComponents(engine::ComponentRegistry& registry) {
  registry.Add<AspectCamera>("AspectCamera", &ReadAspectCameraFields)
      .Method("SetMapSprite", &AspectCamera::SetMapSprite);
  registry.Add<Tutorial>("Tutorial", &ReadTutorialFields)
      .Method("Next", &Tutorial::Next)
      .Method("Back", &Tutorial::Back)
      .Method("SetImage", &Tutorial::SetImage);
}
