// Where the map reads and writes each level's best star count. The map only talks to the
// interface, so tests and tools can put another store behind it; the game uses the stored
// settings on the device.
#pragma once

namespace prismdrop {

// Stars of a level: 0 means not completed, 1 to 3 are the stars earned.
class IMapProgressManager {
 public:
  virtual ~IMapProgressManager() = default;
  // The stored stars of `level`, 0 when nothing is stored.
  virtual int LoadLevelStarsCount(int level) = 0;
  // Stores `starsCount` for `level` (not yet flushed to the device).
  virtual void SaveLevelStarsCount(int level, int starsCount) = 0;
  // Forgets what is stored for `level`.
  virtual void ClearLevelProgress(int level) = 0;
};

// The stored-settings store: level n's stars live under "Level.{0:000}.StarsCount" (level 7:
// "Level.007.StarsCount"), the key the level engine and the session record write as well.
class SettingsMapProgressManager : public IMapProgressManager {
 public:
  int LoadLevelStarsCount(int level) override;
  void SaveLevelStarsCount(int level, int starsCount) override;
  void ClearLevelProgress(int level) override;
};

}  // namespace prismdrop
