// Data readers of the graphics components. Keys are the C++ field names.
#include "engine/graphics/graphics_components.h"

#include "engine/graphics/ballistic_body.h"
#include "engine/graphics/button.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/canvas.h"
#include "engine/graphics/collider2d.h"
#include "engine/graphics/image.h"
#include "engine/graphics/particle_burst.h"
#include "engine/graphics/rect_transform.h"
#include "engine/graphics/sprite_renderer.h"
#include "engine/graphics/text.h"

namespace engine {
namespace {

// Reads a colour through a Colored accessor pair.
void ReadColor(FieldReader& f, std::string_view key, Colored& target) {
  // Starts from the current colour and calls the setter only after a successful read, so a missing
  // key keeps the component's default. The detour through a local is needed because Colored offers
  // accessors, not a field that Read could fill.
  Color c = target.color();
  if (f.Read(key, c)) target.color(c);
}

// Shared by the world renderers and Canvas, so the same two keys place all of them in one sorting
// order. The results of the reads are ignored because both keys are optional.
void ReadSorting(FieldReader& f, std::string& layer, int& order) {
  f.Read("sortingLayerName", layer);
  f.Read("sortingOrder", order);
}

// Picks the MessageArg type from the JSON type. Integers are tested before numbers because
// is_number() is true for both: 1 arrives as an int, 1.0 as a float. Null counts as success and
// leaves `out` as it was; a list or object is reported as a failure.
bool ReadArgument(FieldReader& f, const nlohmann::json& value, MessageArg& out) {
  if (value.is_null()) return true;
  if (value.is_boolean())
    out = value.get<bool>();
  else if (value.is_number_integer())
    out = value.get<int>();
  else if (value.is_number())
    out = value.get<float>();
  else if (value.is_string())
    out = value.get<std::string>();
  else
    return f.Fail("onClick", "has an argument that is not a bool, number or text");
  return true;
}

// "onClick": [{"target": "CanvasGlobal/MenuPlay", "method": "Play", "argument": 1}, ...]
void ReadClicks(FieldReader& f, Button& b) {
  // A button without the key simply has no calls from data, which is not an error.
  const nlohmann::json* list = f.Get("onClick");
  if (list == nullptr) return;
  if (!list->is_array()) {
    f.Fail("onClick", "must be a list of {\"target\", \"method\", \"argument\"}");
    return;
  }
  for (const nlohmann::json& entry : *list) {
    // The checks run left to right and guard the reads below: indexing a const object needs the
    // key to exist, and get or value with the wrong type would throw.
    if (!entry.is_object() || !entry.contains("method") || !entry["method"].is_string() ||
        (entry.contains("target") && !entry["target"].is_string())) {
      f.Fail("onClick", "has an entry without a text \"method\" (and optional text \"target\")");
      // Only the bad entry is dropped; the entries after it are still read.
      continue;
    }
    Button::PersistentCall call;
    call.method = entry["method"].get<std::string>();
    call.targetPath = entry.value("target", std::string());
    // A missing or null argument leaves the call with its default one, while an argument of an
    // unsupported type drops the whole call.
    if (entry.contains("argument") && !ReadArgument(f, entry["argument"], call.argument)) continue;
    // Calls are appended in list order, after any the button already has.
    b.persistentCalls.push_back(std::move(call));
  }
}

// Each Add ties a component name in scene data to a function that fills a component of that type.
// The functions run later, when data is read, so registering creates no components. A new field
// can be set from data only once it has a line here.
void RegisterWorld(ComponentRegistry& r) {
  r.Add<Camera>("Camera", [](Camera& c, FieldReader& f) {
    f.Read("orthographicSize", c.orthographicSize);
    f.Read("backgroundColor", c.backgroundColor);
    f.Read("depth", c.depth);
  });
  r.Add<SpriteRenderer>("SpriteRenderer", [](SpriteRenderer& s, FieldReader& f) {
    // A Sprite is written as a plain path string, so it goes through ReadSprite instead of Read.
    // Its result is not needed: without the key the sprite stays as it is.
    ReadSprite(f, "sprite", s.sprite);
    ReadColor(f, "color", s);
    ReadSorting(f, s.sortingLayerName, s.sortingOrder);
    f.Read("flipX", s.flipX);
    f.Read("flipY", s.flipY);
    f.Read("size", s.size);
  });
  // Besides its fields this component registers "Play", which makes the burst reachable by method
  // name as well as from C++.
  r.Add<ParticleBurst>("ParticleBurst", [](ParticleBurst& p, FieldReader& f) {
     f.Read("count", p.count);
     f.Read("lifetime", p.lifetime);
     f.Read("speed", p.speed);
     f.Read("speedVariation", p.speedVariation);
     f.Read("gravity", p.gravity);
     f.Read("startSize", p.startSize);
     f.Read("endSize", p.endSize);
     f.Read("startColor", p.startColor);
     f.Read("endColor", p.endColor);
     ReadSprite(f, "sprite", p.sprite);
     f.Read("playOnEnable", p.playOnEnable);
     f.Read("destroyWhenDone", p.destroyWhenDone);
     ReadSorting(f, p.sortingLayerName, p.sortingOrder);
   }).Method("Play", &ParticleBurst::Play);
  r.Add<BallisticBody>("BallisticBody", [](BallisticBody& b, FieldReader& f) {
    f.Read("velocity", b.velocity);
    f.Read("angularVelocity", b.angularVelocity);
    f.Read("gravityScale", b.gravityScale);
    f.Read("mass", b.mass);
    f.Read("simulated", b.simulated);
  });
  // Both colliders read the same `offset` and `isTrigger` keys and differ only in their extent: a
  // `size` here, a `radius` for the circle.
  r.Add<BoxCollider2D>("BoxCollider2D", [](BoxCollider2D& c, FieldReader& f) {
    f.Read("offset", c.offset);
    f.Read("isTrigger", c.isTrigger);
    f.Read("size", c.size);
  });
  r.Add<CircleCollider2D>("CircleCollider2D", [](CircleCollider2D& c, FieldReader& f) {
    f.Read("offset", c.offset);
    f.Read("isTrigger", c.isTrigger);
    f.Read("radius", c.radius);
  });
}

void RegisterUi(ComponentRegistry& r) {
  r.Add<Canvas>("Canvas", [](Canvas& c, FieldReader& f) {
    // The table holds the accepted spellings, so a new RenderMode value needs an entry here before
    // scene data can name it. The same holds for the other ReadEnum tables.
    f.ReadEnum("renderMode", c.renderMode,
               {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                {"WorldSpace", RenderMode::WorldSpace}});
    ReadSorting(f, c.sortingLayerName, c.sortingOrder);
  });
  r.Add<CanvasScaler>("CanvasScaler", [](CanvasScaler& s, FieldReader& f) {
    f.ReadEnum("uiScaleMode", s.uiScaleMode,
               {{"ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize},
                {"ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize}});
    f.Read("referenceResolution", s.referenceResolution);
    f.Read("matchWidthOrHeight", s.matchWidthOrHeight);
    f.Read("scaleFactor", s.scaleFactor);
  });
  r.Add<RectTransform>("RectTransform", [](RectTransform& t, FieldReader& f) {
    f.Read("anchorMin", t.anchorMin);
    f.Read("anchorMax", t.anchorMax);
    f.Read("pivot", t.pivot);
    f.Read("anchoredPosition", t.anchoredPosition);
    f.Read("sizeDelta", t.sizeDelta);
  });
  r.Add<Image>("Image", [](Image& i, FieldReader& f) {
    ReadSprite(f, "sprite", i.sprite);
    // The colour is private in Graphic, so it is read through the Colored accessors; Text does the
    // same. The tint is not read from data.
    ReadColor(f, "color", i);
    f.Read("raycastTarget", i.raycastTarget);
    f.ReadEnum("imageType", i.type,
               {{"Simple", Image::Type::Simple}, {"Filled", Image::Type::Filled}});
    f.ReadEnum(
        "fillMethod", i.fillMethod,
        {{"Horizontal", Image::FillMethod::Horizontal}, {"Vertical", Image::FillMethod::Vertical}});
    f.Read("fillOrigin", i.fillOrigin);
    f.Read("fillAmount", i.fillAmount);
    f.Read("preserveAspect", i.preserveAspect);
  });
  r.Add<Text>("Text", [](Text& t, FieldReader& f) {
    f.Read("text", t.text);
    f.Read("fontSize", t.fontSize);
    ReadColor(f, "color", t);
    f.Read("raycastTarget", t.raycastTarget);
    f.ReadEnum("alignment", t.alignment,
               {{"UpperLeft", TextAnchor::UpperLeft},
                {"UpperCenter", TextAnchor::UpperCenter},
                {"UpperRight", TextAnchor::UpperRight},
                {"MiddleLeft", TextAnchor::MiddleLeft},
                {"MiddleCenter", TextAnchor::MiddleCenter},
                {"MiddleRight", TextAnchor::MiddleRight},
                {"LowerLeft", TextAnchor::LowerLeft},
                {"LowerCenter", TextAnchor::LowerCenter},
                {"LowerRight", TextAnchor::LowerRight}});
    f.Read("outlineColor", t.outlineColor);
    f.Read("outlineWidth", t.outlineWidth);
    f.Read("wrap", t.wrap);
  });
  // Colours and target are plain fields, while the click list has its own reader because its
  // entries mix types. "Press" is registered so that a press can be triggered by name.
  r.Add<Button>("Button", [](Button& b, FieldReader& f) {
     f.Read("interactable", b.interactable);
     f.Read("normalColor", b.normalColor);
     f.Read("pressedColor", b.pressedColor);
     f.Read("disabledColor", b.disabledColor);
     f.Read("targetGraphic", b.targetGraphic);
     ReadClicks(f, b);
   }).Method("Press", &Button::Press);
}

}  // namespace

// Reads into a local first, so `out` changes only when the read succeeds, and then only its path.
bool ReadSprite(FieldReader& fields, std::string_view key, Sprite& out) {
  std::string path;
  if (!fields.Read(key, path)) return false;
  out.path = std::move(path);
  return true;
}

void RegisterGraphicsComponents(ComponentRegistry& registry) {
  RegisterWorld(registry);
  RegisterUi(registry);
}

}  // namespace engine
