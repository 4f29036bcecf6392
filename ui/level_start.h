// Starting the level chosen on the map (the stored "OpenLevel"): from the level popup's Play and
// from "again" after the scene reload. Starting takes a life, which a won level gives back, so a
// lost or abandoned level costs one; a level whose file does not load is refused with a notice
// and never played.
#pragma once

namespace prismdrop {

enum class LevelStart {
  Started,     // the level is being prepared; the session is in the game
  NoLife,      // no life left: nothing started
  Unplayable,  // the level's file does not load: nothing started, a notice says so
};

// True when the chosen level's file loads (it is read when not read already); otherwise shows
// the notice and answers false.
bool ChosenLevelLoads();

// Starts the chosen level: checks the level file and the lives, takes a life, sets the game
// status to PrepareGame and the session to S_GAME.
LevelStart StartChosenLevel();

}  // namespace prismdrop
