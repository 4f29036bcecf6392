// Camera framing of a built board.
#include "level/board_view_camera.h"

#include <algorithm>

#include "board/square.h"

namespace prismdrop {

// Takes the bounding box of the cell centres, widens it by half a cell plus the margin on every
// side, and centres the camera on it. With no cell on the board the camera is left untouched.
void FitCameraToBoard(engine::Camera& camera, const LevelManager& lm, float margin) {
  bool any = false;
  float minX = 0.f, maxX = 0.f, minY = 0.f, maxY = 0.f;
  for (const SquareRef& s : lm.squaresArray) {
    const Square* cell = s.get();
    if (!cell) continue;
    const engine::Vector3 p = cell->Position();
    // The first cell seeds both extremes, so the zero start values never stretch the box.
    if (!any) {
      minX = maxX = p.x;
      minY = maxY = p.y;
      any = true;
    }
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  if (!any) return;
  const float halfW = (maxX - minX) / 2.f + lm.squareWidth / 2.f + margin;
  const float halfH = (maxY - minY) / 2.f + lm.squareHeight / 2.f + margin;
  camera.transform().position({(minX + maxX) / 2.f, (minY + maxY) / 2.f, -10.f});
  const float aspect = std::max(0.1f, camera.aspect());
  // The size is half the visible height, so the width is converted through the aspect: halfW 5,
  // halfH 4 and aspect 0.5 give max(4, 10) = 10.
  camera.orthographicSize = std::max(halfH, halfW / aspect);
}

}  // namespace prismdrop
