// Reading component fields from JSON and resolving object references after a build.
#include "engine/core/field_reader.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Conversions

bool JsonToValue(const nlohmann::json& v, bool& out) {
  if (v.is_boolean()) {
    out = v.get<bool>();
    return true;
  }
  // Any non-zero integer reads as true, so 2 does too; a float such as 1.0 is refused.
  if (v.is_number_integer()) {  // 0/1 as in many data files
    out = v.get<int>() != 0;
    return true;
  }
  return false;
}

bool JsonToValue(const nlohmann::json& v, int& out) {
  if (v.is_number_integer()) {
    out = v.get<int>();
    return true;
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    // Accepts a float only when truncation changes nothing: 3.0 gives 3, while 3.5 truncates to 3,
    // differs and is refused.
    if (d == static_cast<double>(static_cast<int>(d))) {
      out = static_cast<int>(d);
      return true;
    }
  }
  return false;
}

bool JsonToValue(const nlohmann::json& v, float& out) {
  if (!v.is_number()) return false;
  out = v.get<float>();
  return true;
}

bool JsonToValue(const nlohmann::json& v, std::string& out) {
  if (!v.is_string()) return false;
  out = v.get<std::string>();
  return true;
}

namespace {

// `out` needs room for maxCount floats. Entries beyond the array's size keep what the caller put
// there, which is how optional parts get their defaults. A bad element can leave `out` partly
// written, so callers pass a local array and copy it after success.
bool Floats(const nlohmann::json& v, size_t minCount, size_t maxCount, float* out) {
  if (!v.is_array() || v.size() < minCount || v.size() > maxCount) return false;
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) return false;
    out[i] = v[i].get<float>();
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool JsonToValue(const nlohmann::json& v, Vector2& out) {
  float f[2];
  if (!Floats(v, 2, 2, f)) return false;
  out = {f[0], f[1]};
  return true;
}

bool JsonToValue(const nlohmann::json& v, Vector3& out) {
  // The zero in the third place is the z of a two-number array.
  float f[3] = {0, 0, 0};
  if (!Floats(v, 2, 3, f)) return false;
  out = {f[0], f[1], f[2]};
  return true;
}

bool JsonToValue(const nlohmann::json& v, Color& out) {
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    // '#' plus three pairs of digits makes 7 characters, plus four pairs makes 9.
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    // Alpha stays 1 when the text has only three pairs.
    float ch[4] = {1, 1, 1, 1};
    // Pair i starts at character 1 + 2i. With 7 characters the loop runs for i = 0 to 2 and stops
    // at 3, since 3 * 2 + 1 is not below 7.
    for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
      int hi = HexDigit(s[1 + i * 2]);
      int lo = HexDigit(s[2 + i * 2]);
      if (hi < 0 || lo < 0) return false;
      // For "80", hi is 8 and lo is 0, giving 128 / 255, about 0.502.
      ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
  }
  // Numbers in the array form are taken as they are, without the division by 255 used for text.
  float f[4] = {1, 1, 1, 1};
  if (!Floats(v, 3, 4, f)) return false;
  out = {f[0], f[1], f[2], f[3]};
  return true;
}

bool JsonToValue(const nlohmann::json& v, Rect& out) {
  float f[4];
  if (!Floats(v, 4, 4, f)) return false;
  out = {f[0], f[1], f[2], f[3]};
  return true;
}

// Any string is accepted; whether a resource exists at that path is not checked here.
bool JsonToValue(const nlohmann::json& v, Prefab& out) {
  if (!v.is_string()) return false;
  out = Prefab(v.get<std::string>());
  return true;
}

// ---------------------------------------------------------------------------------------------
// FieldReader

FieldReader::FieldReader(const nlohmann::json& fields, std::string where, GameObject& owner,
                         ReferenceResolver& resolver)
    : fields_(fields), where_(std::move(where)), owner_(owner), resolver_(resolver) {}

// Does not mark the key as read, so a key that is only tested here still appears in UnreadKeys.
bool FieldReader::Has(std::string_view key) const {
  return fields_.is_object() && fields_.contains(key);
}

const nlohmann::json* FieldReader::Get(std::string_view key) {
  if (!fields_.is_object()) return nullptr;
  auto it = fields_.find(key);
  if (it == fields_.end()) return nullptr;
  // Marked before the value's type is checked, so a key with a wrong value is reported for that
  // and not again as unknown. The search keeps a key read twice from being listed twice.
  if (std::find(read_.begin(), read_.end(), key) == read_.end()) read_.emplace_back(key);
  return &*it;
}

// Returns false so that a caller can log and leave in one statement.
bool FieldReader::Fail(std::string_view key, std::string_view problem) const {
  LogError(where_, ": field \"", key, "\" ", problem);
  return false;
}

namespace {

template <class T>
bool ReadSimple(FieldReader& r, std::string_view key, T& out, std::string_view expected) {
  const nlohmann::json* v = r.Get(key);
  if (!v) return false;
  // Converting into a temporary keeps the field's default intact on failure. False means either
  // absent, which is silent, or wrong type, which is logged.
  T value{};
  if (!JsonToValue(*v, value)) return r.Fail(key, std::string("must be ") + std::string(expected));
  out = std::move(value);
  return true;
}

}  // namespace

bool FieldReader::Read(std::string_view key, bool& out) {
  return ReadSimple(*this, key, out, "true or false");
}
bool FieldReader::Read(std::string_view key, int& out) {
  return ReadSimple(*this, key, out, "a whole number");
}
bool FieldReader::Read(std::string_view key, float& out) {
  return ReadSimple(*this, key, out, "a number");
}
bool FieldReader::Read(std::string_view key, std::string& out) {
  return ReadSimple(*this, key, out, "a text");
}
bool FieldReader::Read(std::string_view key, Vector2& out) {
  return ReadSimple(*this, key, out, "[x, y]");
}
bool FieldReader::Read(std::string_view key, Vector3& out) {
  return ReadSimple(*this, key, out, "[x, y] or [x, y, z]");
}
bool FieldReader::Read(std::string_view key, Color& out) {
  return ReadSimple(*this, key, out, "[r, g, b], [r, g, b, a] or \"#RRGGBB[AA]\"");
}
bool FieldReader::Read(std::string_view key, Rect& out) {
  return ReadSimple(*this, key, out, "[x, y, width, height]");
}
bool FieldReader::Read(std::string_view key, Prefab& out) {
  return ReadSimple(*this, key, out, "a resource path");
}

bool FieldReader::Read(std::string_view key, ObjectRef& out) {
  // The callback holds a reference to the field, so the field must stay at the same address until
  // Resolve runs. A true result means the request is queued, not that the object was found.
  return ReadReference(key, [&out](GameObject* obj) { out = obj; });
}

bool FieldReader::Read(std::string_view key, std::vector<ObjectRef>& out) {
  const nlohmann::json* v = Get(key);
  if (!v) return false;
  if (!v->is_array()) return Fail(key, "must be a list of object paths");
  // Sized before any request is queued, because each callback later writes out[i]; shrinking the
  // list before Resolve would leave those indexes out of range. A null entry keeps its empty slot,
  // so the others keep their positions.
  out.assign(v->size(), ObjectRef{});
  for (size_t i = 0; i < v->size(); ++i) {
    if ((*v)[i].is_null()) continue;
    if (!(*v)[i].is_string()) return Fail(key, "must be a list of object paths");
    resolver_.AddRequest(&owner_, (*v)[i].get<std::string>(),
                         where_ + ": field \"" + std::string(key) + "\"[" + std::to_string(i) + "]",
                         [&out, i](GameObject* obj) { out[i] = obj; });
  }
  return true;
}

bool FieldReader::ReadReference(std::string_view key, std::function<void(GameObject*)> assign) {
  const nlohmann::json* v = Get(key);
  if (!v) return false;
  // Counts as a successful read but queues nothing, so the field keeps its current value.
  if (v->is_null()) return true;  // explicitly none
  if (!v->is_string()) return Fail(key, "must be an object path");
  resolver_.AddRequest(&owner_, v->get<std::string>(),
                       where_ + ": field \"" + std::string(key) + "\"", std::move(assign));
  return true;
}

// Meaningful only after the component has done all its reads, since it compares the keys present
// with those Get has recorded.
std::vector<std::string> FieldReader::UnreadKeys() const {
  std::vector<std::string> out;
  if (!fields_.is_object()) return out;
  for (auto it = fields_.begin(); it != fields_.end(); ++it) {
    if (std::find(read_.begin(), read_.end(), it.key()) == read_.end()) out.push_back(it.key());
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// ReferenceResolver

void ReferenceResolver::AddRequest(GameObject* from, std::string path, std::string what,
                                   std::function<void(GameObject*)> assign) {
  // The request owns its strings and callback, so it does not depend on the FieldReader that
  // queued it.
  requests_.push_back(
      Request{ObjectRef(from), std::move(path), std::move(what), std::move(assign)});
}

GameObject* ReferenceResolver::Lookup(const std::vector<GameObject*>& fileRoots, bool prefabFile,
                                      GameObject* from, std::string_view path) {
  // Must come first: the later test of path.front() needs a non-empty path.
  if (path.empty()) return prefabFile && !fileRoots.empty() ? fileRoots.front() : nullptr;
  if (path == ".") return from;
  if (path.starts_with("./")) return from ? from->FindChild(path.substr(2)) : nullptr;
  if (path.front() == '/') return GameObject::Find(path);
  // In a prefab the root's own name is not part of the path; "A/B" begins at a child of the root.
  if (prefabFile) return fileRoots.empty() ? nullptr : fileRoots.front()->FindChild(path);
  size_t slash = path.find('/');
  // For "Level/Board/Cell" this is "Level", and the rest, "Board/Cell", is looked up below that
  // root. Without a slash, the whole path is the root's name.
  std::string_view first = path.substr(0, slash);
  for (GameObject* root : fileRoots) {
    if (!root || root->name() != first) continue;
    if (slash == std::string_view::npos) return root;
    // Roots may share a name, so a miss below one moves on to the next.
    if (GameObject* found = root->FindChild(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

// Call once the objects of the file exist, as paths may point to ones built after the component
// that names them.
void ReferenceResolver::Resolve(const std::vector<GameObject*>& fileRoots, bool prefabFile) {
  for (Request& r : requests_) {
    GameObject* obj = Lookup(fileRoots, prefabFile, r.from.get(), r.path);
    if (!obj) LogError(r.what, ": no object at \"", r.path, "\"");
    // Called for a missing object too, which sets the field to null after the error is logged.
    r.assign(obj);
  }
  // Each request is answered once; the callbacks refer to fields that may not outlast this build.
  requests_.clear();
}

}  // namespace engine
