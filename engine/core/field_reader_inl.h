// Template parts of FieldReader (included by field_reader.h).
#pragma once

#include "engine/core/game_object.h"

namespace engine {

// Conversions shared by FieldReader and the scene loader; false when `value` has the wrong shape.
bool JsonToValue(const nlohmann::json& value, bool& out);
bool JsonToValue(const nlohmann::json& value, int& out);
bool JsonToValue(const nlohmann::json& value, float& out);
bool JsonToValue(const nlohmann::json& value, std::string& out);
bool JsonToValue(const nlohmann::json& value, Vector2& out);
bool JsonToValue(const nlohmann::json& value, Vector3& out);
bool JsonToValue(const nlohmann::json& value, Color& out);
bool JsonToValue(const nlohmann::json& value, Rect& out);
bool JsonToValue(const nlohmann::json& value, Prefab& out);

template <class T>
T* FieldReader::FindOn(GameObject* obj) {
  if (!obj) return nullptr;
  if constexpr (std::is_same_v<T, GameObject>) {
    return obj;
  } else {
    return obj->GetComponent<T>();
  }
}

template <class T>
bool FieldReader::ReadElement(std::string_view key, size_t index, const nlohmann::json& element,
                              T& out) {
  if (JsonToValue(element, out)) return true;
  return Fail(key, "has a wrong value at index " + std::to_string(index));
}

}  // namespace engine
