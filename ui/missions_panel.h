// MissionMessage: the missions panel ("CanvasGlobal/Missions"). Four rows (daily login reward,
// seven-day login, star pass, stage missions) show from the cached mission record whether their
// reward can be collected now, and their prize buttons claim it from the game server. The
// panel's look is computed when it opens and changed only by claims.
#pragma once

#include "engine/core/component.h"

namespace engine {
class GameObject;
}

class MissionMessage : public engine::Component {
 public:
  // Rows, as the prize buttons number them.
  static constexpr int kDailyLogin = 1, kSevenDayLogin = 2, kStarPass = 3, kStage = 4;

  // Gives every row of `panel` its look and progress from the cached mission record; without a
  // record the rows stay as the scene set them up.
  static void FillPanel(engine::GameObject& panel);
  // Gives row `row` (1 to 4) of `panel` the open look (lock hidden, button clickable and white)
  // or the locked one (lock shown, button not clickable and grey).
  static void SetRowLook(engine::GameObject& panel, int row, bool open);

  // The prize button of row `type` claims its reward, when the cached record says it can be
  // collected; the row is locked afterwards whatever the server answered. A failing server call
  // throws ServerError and leaves the row and the record as they were.
  void getMissionPrize(int type);
};
