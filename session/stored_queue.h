// The stored form of a queue of changes waiting for the game server: one text key in the stored
// settings, removed when the queue is empty, saved at once so that a restart finds it.
#pragma once

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/settings.h"

namespace prismdrop {

// Calls `each` with every non-empty entry of `text` (entries separated by ';'), in order; when
// it returns false the entry is malformed and named in `errors` with `expected`, its form.
inline void ReadEntries(std::string_view text, const char* expected,
                        std::vector<std::string>* errors,
                        const std::function<bool(std::string_view)>& each) {
  while (!text.empty()) {
    const size_t end = std::min(text.find(';'), text.size());
    const std::string_view entry = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (entry.empty() || each(entry) || !errors) continue;
    errors->push_back("entry \"" + std::string(entry) + "\" is not " + expected);
  }
}

// The entries of `text` that `parseOne` reads, in order; the others are named in `errors`.
template <class Entry>
std::vector<Entry> ParseEntries(std::string_view text, const char* expected,
                                std::vector<std::string>* errors,
                                bool (*parseOne)(std::string_view, Entry*)) {
  std::vector<Entry> entries;
  ReadEntries(text, expected, errors, [&](std::string_view written) {
    Entry entry;
    if (!parseOne(written, &entry)) return false;
    entries.push_back(entry);
    return true;
  });
  return entries;
}

// The text form of `entries`: each written by `writeOne` to the stream, separated by ';'.
template <class Entry, class Write>
std::string FormatEntries(const std::vector<Entry>& entries, Write writeOne) {
  std::ostringstream out;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) out << ';';
    writeOne(out, entries[i]);
  }
  return out.str();
}

// Stores `text` under `key` (an empty text removes the key) and saves the settings.
inline void StoreQueueText(const char* key, const std::string& text) {
  if (text.empty()) {
    if (!engine::Settings::HasKey(key)) return;
    engine::Settings::DeleteKey(key);
  } else {
    engine::Settings::SetString(key, text);
  }
  engine::Settings::Save();
}

// The entries stored under `key`, read by `parse`; malformed entries are logged and dropped.
template <class Entry>
std::vector<Entry> LoadQueue(const char* key,
                             std::vector<Entry> (*parse)(const std::string&,
                                                         std::vector<std::string>*)) {
  std::vector<std::string> errors;
  std::vector<Entry> entries = parse(engine::Settings::GetString(key), &errors);
  for (const std::string& error : errors) {
    engine::LogWarning("Session: stored \"", key, "\": ", error, "; dropped");
  }
  return entries;
}

}  // namespace prismdrop
