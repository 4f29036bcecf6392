// Building object trees from JSON descriptions: objects, nested templates, components with their
// fields, and references resolved once the whole file exists.
#include "engine/core/scene_builder.h"

#include <string>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/field_reader.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace engine {

namespace {

// Templates may contain templates; deeper than this is taken as a template containing itself.
constexpr int kMaxPrefabDepth = 16;

// Keys BuildNode accepts without a warning. A key that gains handling here must be listed too, or
// descriptions using it log "unknown key".
const char* const kObjectKeys[] = {"name",     "tag",   "layer",      "active",   "position",
                                   "rotation", "scale", "components", "children", "prefab"};

// State shared by the nodes of one description. A nested template gets a context of its own from
// BuildPrefab, so its messages name the template rather than the file using it.
struct BuildContext {
  std::string source;
  // Gathers the references that components read while nodes are built; they are looked up once at
  // the end, when their targets exist.
  ReferenceResolver resolver;
  // Template nesting level, not tree depth: children in the same description share it, and only a
  // "prefab" key raises it by one.
  int depth = 0;
};

GameObject* BuildNode(const nlohmann::json& node, GameObject* parent, BuildContext& ctx);

std::string Where(const BuildContext& ctx, const GameObject& obj) {
  return ctx.source + ": \"" + obj.name() + "\"";
}

// Applies the local placement keys that are present. An absent or malformed key leaves the
// transform as it was, which is how a template instance keeps the placement it doesn't override.
void ApplyPlacement(const nlohmann::json& node, GameObject& obj, const BuildContext& ctx) {
  Transform& t = obj.transform();
  if (auto it = node.find("position"); it != node.end()) {
    Vector3 p;
    if (JsonToValue(*it, p)) {
      t.localPosition(p);
    } else {
      LogError(Where(ctx, obj), ": \"position\" must be [x, y] or [x, y, z]");
    }
  }
  if (auto it = node.find("rotation"); it != node.end()) {
    float r = 0;
    if (JsonToValue(*it, r)) {
      t.localRotation(r);
    } else {
      LogError(Where(ctx, obj), ": \"rotation\" must be a number of degrees");
    }
  }
  if (auto it = node.find("scale"); it != node.end()) {
    const nlohmann::json& value = *it;
    float uniform = 1;
    Vector3 s;
    // The single number is tried first: 2 becomes {2, 2, 1}, while [2, 3] falls through to the
    // vector branch and becomes {2, 3, 1}.
    if (JsonToValue(value, uniform)) {
      t.localScale({uniform, uniform, 1});
    } else if (JsonToValue(value, s)) {
      if (value.size() == 2) s.z = 1;  // [x, y] leaves depth unscaled
      t.localScale(s);
    } else {
      LogError(Where(ctx, obj), ": \"scale\" must be a number, [x, y] or [x, y, z]");
    }
  }
}

// The name is applied before the tag and layer because Where quotes obj.name(): later messages
// then show the name from the description instead of the default or the template's.
void ApplyIdentity(const nlohmann::json& node, GameObject& obj, const BuildContext& ctx) {
  std::string text;
  if (auto it = node.find("name"); it != node.end()) {
    if (JsonToValue(*it, text))
      obj.name(text);
    else
      LogError(ctx.source, ": object \"name\" must be a text");
  }
  if (auto it = node.find("tag"); it != node.end()) {
    if (JsonToValue(*it, text))
      obj.tag(text);
    else
      LogError(Where(ctx, obj), ": \"tag\" must be a text");
  }
  if (auto it = node.find("layer"); it != node.end()) {
    int layer = 0;
    if (JsonToValue(*it, layer))
      obj.layer(layer);
    else
      LogError(Where(ctx, obj), ": \"layer\" must be a whole number");
  }
}

// Creates the listed components in order. A bad entry is logged and skipped, so one mistake
// doesn't cost the object its other components.
void BuildComponents(const nlohmann::json& list, GameObject& obj, BuildContext& ctx) {
  if (!list.is_array()) {
    LogError(Where(ctx, obj), ": \"components\" must be a list");
    return;
  }
  const ComponentRegistry& registry = ComponentRegistry::Instance();
  for (const nlohmann::json& entry : list) {
    // The order of the tests matters: indexing a const JSON object with a missing key is not
    // allowed, so contains must pass before entry["type"] is looked at.
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
      LogError(Where(ctx, obj), ": a component needs a \"type\" text");
      continue;
    }
    std::string typeName = entry["type"].get<std::string>();
    const ComponentType* type = registry.Find(typeName);
    if (!type) {
      LogError(Where(ctx, obj), ": unknown component type \"", typeName, "\"");
      continue;
    }
    Component* c = type->create(obj);
    std::string where = ctx.source + ": " + typeName + " on \"" + obj.name() + "\"";
    FieldReader fields(entry, where, obj, ctx.resolver);
    // Counts "type" as read; otherwise UnreadKeys below would report it as an unknown field on
    // each component.
    fields.Get("type");
    bool enabled = true;
    if (fields.Read("enabled", enabled)) c->enabled(enabled);
    // A type may be registered without a read function; then only "type" and "enabled" are known
    // fields.
    if (type->read) {
      // An exception from a type's reader ends the reading of this component only. The component
      // stays on the object with whatever was set before the throw.
      try {
        type->read(*c, fields);
      } catch (const std::exception& e) {
        LogError(where, ": reading fields failed: ", e.what());
      }
    }
    for (const std::string& key : fields.UnreadKeys()) {
      LogWarning(where, ": unknown field \"", key, "\"");
    }
  }
}

// The result of BuildNode is ignored on purpose: a child that fails has already logged why, and
// its siblings are still built.
void BuildChildren(const nlohmann::json& list, GameObject& obj, BuildContext& ctx) {
  if (!list.is_array()) {
    LogError(Where(ctx, obj), ": \"children\" must be a list");
    return;
  }
  for (const nlohmann::json& child : list) BuildNode(child, &obj, ctx);
}

// Builds one node and, through BuildChildren, the tree below it. Each nullptr return comes before
// an object exists for this node, so a failure leaves nothing half built; mistakes found later are
// logged and the object is kept.
GameObject* BuildNode(const nlohmann::json& node, GameObject* parent, BuildContext& ctx) {
  if (!node.is_object()) {
    LogError(ctx.source, ": an object description must be a JSON object");
    return nullptr;
  }
  GameObject* obj = nullptr;
  if (auto it = node.find("prefab"); it != node.end()) {
    if (!it->is_string()) {
      LogError(ctx.source, ": \"prefab\" must be a resource path");
      return nullptr;
    }
    std::string path = it->get<std::string>();
    const nlohmann::json* data = Resources::LoadJsonCached(path);
    if (!data) {
      LogError(ctx.source, ": template \"", path, "\" not found");
      return nullptr;
    }
    // The template is built complete, with its own references resolved, before this node's keys
    // are applied on top. Renaming the instance below therefore can't break paths inside the
    // template. "components" and "children" given here are added to the template's.
    obj = SceneBuilder::BuildPrefab(*data, path, parent, ctx.depth + 1);
    if (!obj) return nullptr;
  } else {
    obj = GameObject::Create("GameObject", parent);
  }
  ApplyIdentity(node, *obj, ctx);
  ApplyPlacement(node, *obj, ctx);
  // Misspelled keys are only warned about. Names are compared as text, since it.key() is a
  // std::string.
  for (auto it = node.begin(); it != node.end(); ++it) {
    bool known = false;
    for (const char* k : kObjectKeys) known = known || it.key() == k;
    if (!known) LogWarning(Where(ctx, *obj), ": unknown key \"", it.key(), "\"");
  }
  if (auto it = node.find("components"); it != node.end()) BuildComponents(*it, *obj, ctx);
  if (auto it = node.find("children"); it != node.end()) BuildChildren(*it, *obj, ctx);
  // Applied after components and children are attached, and only when the key is present, so a
  // template's own inactive state survives if the node doesn't mention it.
  if (auto it = node.find("active"); it != node.end()) {
    bool active = true;
    if (JsonToValue(*it, active))
      obj->SetActive(active);
    else
      LogError(Where(ctx, *obj), ": \"active\" must be true or false");
  }
  return obj;
}

}  // namespace

GameObject* SceneBuilder::BuildPrefab(const nlohmann::json& description, std::string_view source,
                                      GameObject* parent, int depth) {
  // Counting from 0, depths 0 to 16 are built and 17 is refused. The refused node yields nullptr,
  // and the levels already under construction are kept.
  if (depth > kMaxPrefabDepth) {
    LogError(source, ": templates nested too deeply (does a template contain itself?)");
    return nullptr;
  }
  BuildContext ctx;
  ctx.source = std::string(source);
  ctx.depth = depth;
  GameObject* root = BuildNode(description, parent, ctx);
  // Skipped when there is no root. The lookup starts from this root alone, so two instances of one
  // template each find their own children.
  if (root) ctx.resolver.Resolve({root}, true);
  return root;
}

std::vector<GameObject*> SceneBuilder::BuildScene(const nlohmann::json& description,
                                                  std::string_view source) {
  std::vector<GameObject*> roots;
  if (!description.is_object() || !description.contains("objects") ||
      !description["objects"].is_array()) {
    LogError(source, ": a scene needs an \"objects\" list");
    return roots;
  }
  // One context serves the whole scene, with depth 0, so templates used directly in it start at
  // depth 1.
  BuildContext ctx;
  ctx.source = std::string(source);
  for (const nlohmann::json& node : description["objects"]) {
    if (GameObject* obj = BuildNode(node, nullptr, ctx)) roots.push_back(obj);
  }
  // Must wait until the loop is done: an object may refer to one listed after it.
  ctx.resolver.Resolve(roots, false);
  return roots;
}

}  // namespace engine
