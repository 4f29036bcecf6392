// GamState: the process-wide session record. A small state machine says which part of the game
// has the player (idle on the map, in a level, looking at a result, in a menu); beside it sit
// the server-side economy counters, the star total and the last ranking reply.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "proto/User.pb.h"

namespace prismdrop {

class GamState : public engine::Component {
 public:
  // State names to numbers; empty until a session object has started (Start fills it).
  static std::map<std::string, int> GameStateDic;

  // Economy counters, unsigned 32-bit like the wire fields they travel in.
  static uint32_t G_Gems;             // gems; the wallet copies it every frame
  static uint32_t Item_ColorfulBomb;  // colour-bomb boosts (item_a)
  static uint32_t Item_Stripes;       // striped-piece boosts (item_b)
  static uint32_t Item_Packages;      // package boosts (item_c)
  static uint32_t PlayStar;           // star total as ranked by the server; 0 = not ranked yet
  static int LifePize;                // gem price of refilling lives, default 12
  static std::optional<User::GetUserRankListReply> rankData;  // last ranking reply

  // Replaces the state table with a fresh one: S_IDLE 1, S_GAME 2, S_RESULT 3, S_MENU 4.
  static void BuildStateTable();

  // Idle -> game -> result -> idle; menu -> idle. Other states stay and log an error line.
  static void nextState();
  // Jumps to `state` when the table holds it; otherwise stays and logs an error line.
  static void setState(int state);
  static int getState() { return CurGameState; }
  // The state held before the last transition attempt.
  static int getLastState() { return LastGameState; }
  // Number of a state by name ("S_IDLE"), or -1 while the table lacks it.
  static int StateNumber(const std::string& name);

  // Reports a finished level to the server and returns the session from result to idle.
  static void checkResult(uint32_t stage, uint32_t score, uint32_t star);
  // Copies the server's user record into the counters; with `first`, also writes the server's
  // per-level stars and scores into the stored settings and opens the scene "game".
  static void setUserData(const User::GetUserInfoReply& result, bool first);
  // 0 gems, 1 colour bombs, 2 stripes, 3 packages; any other type changes nothing.
  static void setItem(int type, uint32_t num);
  // Takes the server's economy record: gems (coin_a) and the three boost counts (item_a colour
  // bombs, item_b stripes, item_c packages). The server owns them; every reply that carries the
  // record replaces the session's copy.
  static void setRecord(const User::GameInfo& info);
  // Keeps the ranking reply; takes the star total from its user rank when that is not 0.
  static void setRankData(const User::GetUserRankListReply& result);
  // Stored-settings key of a level's stars: "Level.007.StarsCount", "Level.1234.StarsCount".
  static std::string GetLevelKey(int number);
  // Stored-settings key of a level's best score: "Score7".
  static std::string GetScoreKey(int number);

  // Back to the values the process starts with (for tests and tools that replay sessions).
  static void Reset();

 protected:
  void Start() override { BuildStateTable(); }

 private:
  static int CurGameState;   // starts at 1 (S_IDLE)
  static int LastGameState;  // starts at 3 (S_RESULT)
};

}  // namespace prismdrop
