// The device's copy of the economy record, for play without the server.
#include "session/offline_session.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "common/gam_state.h"
#include "engine/core/log.h"
#include "engine/core/settings.h"

namespace prismdrop {

namespace {

// Copies the four session counters to stored settings as decimal text and back. One table pairs
// each key with the address of its counter, and both directions walk it, so a counter added there
// is stored and loaded alike. Loading is all or nothing: the counters change only after each text
// has parsed.
struct StoredCounter {
  const char* key;
  uint32_t* counter;
};

// The four counters and their keys, in one table so that storing and loading match.
constexpr std::array<StoredCounter, 4> kCounters = {{
    {kStoredGemsKey, &GamState::G_Gems},
    {kStoredColorfulBombsKey, &GamState::Item_ColorfulBomb},
    {kStoredStripesKey, &GamState::Item_Stripes},
    {kStoredPackagesKey, &GamState::Item_Packages},
}};

std::optional<uint32_t> ParseCounter(const std::string& text) {
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be one number: "12x" stops before the end, "4294967296" is out of range,
  // and "-1" isn't accepted for an unsigned type.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

void OfflineSession::StoreRecord() {
  for (const StoredCounter& stored : kCounters) {
    engine::Settings::SetString(stored.key, std::to_string(*stored.counter));
  }
  engine::Settings::Save();
}

bool OfflineSession::LoadRecord() {
  // Values are gathered here first, so a bad fourth entry can't leave three counters already
  // overwritten.
  std::array<uint32_t, kCounters.size()> values{};
  for (size_t i = 0; i < kCounters.size(); ++i) {
    // A key never stored reads as empty text, which fails to parse and ends the load.
    const std::string text = engine::Settings::GetString(kCounters[i].key, "");
    const std::optional<uint32_t> value = ParseCounter(text);
    if (!value) {
      engine::LogWarning("OFFLINE: the stored record has no valid ", kCounters[i].key, " (\"", text,
                         "\")");
      return false;
    }
    values[i] = *value;
  }
  for (size_t i = 0; i < kCounters.size(); ++i) *kCounters[i].counter = values[i];
  return true;
}

}  // namespace prismdrop
