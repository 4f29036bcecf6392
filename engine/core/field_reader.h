// Reads a component's fields from its JSON description. Every Read leaves the field at its
// default when the key is absent, logs an error naming the key and keeps the default when the
// value has the wrong type. Keys no Read asked for are reported as unknown, which catches typos
// in data. Object references are resolved once the whole scene or prefab exists.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/color.h"
#include "engine/core/handle.h"
#include "engine/core/rect.h"
#include "engine/core/vector.h"

namespace engine {

class GameObject;
class Prefab;

// Collects references to resolve after a scene or prefab has been built.
class ReferenceResolver {
 public:
  // `fileRoots` are the objects at the top of the file: a prefab's root, or a scene's roots.
  void AddRequest(GameObject* from, std::string path, std::string what,
                  std::function<void(GameObject*)> assign);
  void Resolve(const std::vector<GameObject*>& fileRoots, bool prefabFile);

  // Path rules: "" is the file's top object (prefab root); "A/B" walks from the file's top
  // ("A" is a child of a prefab root, or a root object of a scene); "." and "./A" start at the
  // object carrying the component; "/A/B" is a scene-wide path looked up with GameObject::Find.
  static GameObject* Lookup(const std::vector<GameObject*>& fileRoots, bool prefabFile,
                            GameObject* from, std::string_view path);

 private:
  struct Request {
    ObjectRef from;
    std::string path;
    std::string what;
    std::function<void(GameObject*)> assign;
  };
  std::vector<Request> requests_;
};

class FieldReader {
 public:
  // `where` names the component in error lines ("scenes/game.json: LevelManager on \"Level\"").
  FieldReader(const nlohmann::json& fields, std::string where, GameObject& owner,
              ReferenceResolver& resolver);
  FieldReader(const FieldReader&) = delete;
  FieldReader& operator=(const FieldReader&) = delete;

  bool Has(std::string_view key) const;
  // Raw value (marks the key as read); nullptr when absent.
  const nlohmann::json* Get(std::string_view key);

  bool Read(std::string_view key, bool& out);
  bool Read(std::string_view key, int& out);
  bool Read(std::string_view key, float& out);
  bool Read(std::string_view key, std::string& out);
  bool Read(std::string_view key, Vector2& out);  // [x, y]
  bool Read(std::string_view key, Vector3& out);  // [x, y] or [x, y, z]
  bool Read(std::string_view key, Color& out);    // [r, g, b] / [r, g, b, a] / "#RRGGBB[AA]"
  bool Read(std::string_view key, Rect& out);     // [x, y, width, height]
  bool Read(std::string_view key, Prefab& out);   // resource path text
  // Path to an object (see ReferenceResolver); assigned after the build, empty if not found.
  bool Read(std::string_view key, ObjectRef& out);
  bool Read(std::string_view key, std::vector<ObjectRef>& out);
  // A component on the object at the path.
  template <class T>
  bool Read(std::string_view key, Handle<T>& out) {
    return ReadReference(key, [&out](GameObject* obj) { out = FindOn<T>(obj); });
  }
  template <class T>
  bool Read(std::string_view key, std::vector<T>& out) {
    const nlohmann::json* v = Get(key);
    if (!v) return false;
    if (!v->is_array()) return Fail(key, "must be a list");
    std::vector<T> values(v->size());
    for (size_t i = 0; i < v->size(); ++i) {
      if (!ReadElement(key, i, (*v)[i], values[i])) return false;
    }
    out = std::move(values);
    return true;
  }
  // An enumeration written as one of the given names (or as its number).
  template <class E>
  bool ReadEnum(std::string_view key, E& out,
                std::initializer_list<std::pair<std::string_view, E>> names) {
    const nlohmann::json* v = Get(key);
    if (!v) return false;
    if (v->is_number_integer()) {
      out = static_cast<E>(v->get<int>());
      return true;
    }
    if (v->is_string()) {
      for (const auto& [name, value] : names) {
        if (name == v->get<std::string>()) {
          out = value;
          return true;
        }
      }
    }
    return Fail(key, "is not one of the known names");
  }

  // Logs "<where>: field \"key\" <problem>" and returns false.
  bool Fail(std::string_view key, std::string_view problem) const;
  // Keys present but never read (reported by the loader).
  std::vector<std::string> UnreadKeys() const;
  GameObject& owner() const { return owner_; }
  const std::string& where() const { return where_; }

 private:
  bool ReadReference(std::string_view key, std::function<void(GameObject*)> assign);
  template <class T>
  static T* FindOn(GameObject* obj);
  template <class T>
  bool ReadElement(std::string_view key, size_t index, const nlohmann::json& element, T& out);

  const nlohmann::json& fields_;
  std::string where_;
  GameObject& owner_;
  ReferenceResolver& resolver_;
  std::vector<std::string> read_;
};

}  // namespace engine

#include "engine/core/field_reader_inl.h"
