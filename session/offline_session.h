// Playing without the game server. After a first sign-in on this device the server's economy
// record (gems and boosts) is kept on the device as well; a start-up that cannot reach the server
// then opens the game from that copy and the stored stars, and the session is offline until a
// later sign-in reaches the server.
#pragma once

namespace prismdrop {

// Stored-settings keys (text, unsigned decimal) of the device's copy of the economy record.
inline constexpr const char* kStoredGemsKey = "Record.Gems";
inline constexpr const char* kStoredColorfulBombsKey = "Record.ColorfulBombs";
inline constexpr const char* kStoredStripesKey = "Record.Stripes";
inline constexpr const char* kStoredPackagesKey = "Record.Packages";

class OfflineSession {
 public:
  // Whether the game plays from the device's copy because the server could not be reached.
  static bool active() { return active_; }
  static void Begin() { active_ = true; }
  static void End() { active_ = false; }

  // Stores the session's gems and boosts as the device's copy of the record (saved at once).
  static void StoreRecord();
  // Puts the device's copy into the session; false (session unchanged) when there is none or
  // a value is not a number of the counters' range (logged).
  static bool LoadRecord();

  // Back to the start values (tests and tools).
  static void Reset() { active_ = false; }

 private:
  static inline bool active_ = false;
};

}  // namespace prismdrop
