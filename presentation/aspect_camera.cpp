// Camera fitting for the map and for each level's board.
#include "presentation/aspect_camera.h"

#include <algorithm>
#include <limits>

#include "board/item.h"
#include "board/square.h"
#include "engine/core/screen.h"
#include "engine/graphics/camera.h"
#include "level/level_manager.h"

namespace prismdrop {

namespace {

// Margins of a level view, world units: half the extra width (plus the width term's constant)
// and the extra height with its constant (room for the HUD above and the boosts below).
constexpr float kWidthMargin = 1.5f;
constexpr float kHeightExtra = 5.0f;
constexpr float kHeightMargin = 2.0f;

float ScreenWidth() {
  return static_cast<float>(engine::Screen::width());
}
float ScreenHeight() {
  return static_cast<float>(engine::Screen::height());
}

void SetCameraSize(float size) {
  if (engine::Camera* cam = engine::Camera::main()) cam->orthographicSize = size;
}

// The level screen covers more of the screen above the board (score bar and goals) than below
// it (the boost bar): in canvas units of its 540-unit-wide reference, scaled with the width.
constexpr float kReferenceWidth = 540.f;
constexpr float kHudAbove = 270.f;
constexpr float kHudBelow = 135.f;
// Around the piece centres' span: half a cell for the pieces on each side and a gap of a
// quarter cell to the panels, world units.
constexpr float kBoardEdge = 1.8f;

// Moves the camera up or down so that the board's centre (world y) sits in the middle of the
// screen band between the level screen's top and bottom panels.
void CentreBoardBetweenPanels(float boardCentreY, float size) {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return;
  const float unitsPerPixel = 2.f * size / ScreenHeight();
  const float hudPixels = (kHudAbove - kHudBelow) * 0.5f * ScreenWidth() / kReferenceWidth;
  engine::Vector3 at = cam->transform().position();
  at.y = boardCentreY + hudPixels * unitsPerPixel;
  cam->transform().position(at);
}

}  // namespace

float AspectCamera::MapSize(float screenWidth, float screenHeight) {
  return 0.5f * kMapWidth / screenWidth * screenHeight;
}

float AspectCamera::LevelSize(float width, float height, float screenWidth, float screenHeight) {
  const float byWidth = width * screenHeight / screenWidth * 0.5f + kWidthMargin;
  const float byHeight = (height + kHeightExtra) * 0.5f + kHeightMargin;
  // The level screen's panels grow with the screen's width, so on a wide screen (3:4) they
  // take most of its height: the whole board, its pieces' halves and a gap, must fit into the
  // band between them. A band under a quarter of the screen (landscape) counts as a quarter.
  const float hud = (kHudAbove + kHudBelow) * screenWidth / kReferenceWidth;
  const float band = std::max(screenHeight - hud, 0.25f * screenHeight);
  const float byBand = (height + kBoardEdge) * screenHeight / (2.f * band);
  return std::max({byWidth, byHeight, byBand, kMinLevelSize});
}

void AspectCamera::OnEnable() {
  onMapState_ = LevelManager::OnMapState.Subscribe(this, [this] { UpdateAspect(); });
  onEnterGame_ = LevelManager::OnEnterGame.Subscribe(this, [this] { UpdateAspect(); });
  // The level engine shows the map as soon as it wakes, before the wallet adds this component:
  // the view that is up now gets its fitting too.
  UpdateAspect();
}

void AspectCamera::OnDisable() {
  LevelManager::OnMapState.Unsubscribe(onMapState_);
  LevelManager::OnEnterGame.Unsubscribe(onEnterGame_);
  onMapState_ = onEnterGame_ = 0;
}

void AspectCamera::UpdateAspect() {
  fittedWidth_ = engine::Screen::width();
  fittedHeight_ = engine::Screen::height();
  StartRoutine(Wait());
}

void AspectCamera::Update() {
  // A resized window is fitted again at once, not only on the next screen.
  if (engine::Screen::width() != fittedWidth_ || engine::Screen::height() != fittedHeight_)
    UpdateAspect();
}

engine::Routine AspectCamera::Wait() {
  // The camera may wake before the scene's level engine: it waits for it.
  co_await engine::WaitUntil([] { return static_cast<bool>(LevelManager::THIS); });
  if (LevelManager::THIS->gameStatus() == GameState::Map) {
    SetCameraSize(MapSize(ScreenWidth(), ScreenHeight()));
    co_return;
  }
  // Entering a level: the board's cells and first pieces are made in one step; wait for them.
  co_await engine::WaitWhile(
      [] { return !LevelManager::THIS || LevelManager::THIS->GetItems().empty(); });
  if (!LevelManager::THIS) co_return;  // the scene went while the board was being made
  FitToBoard(*LevelManager::THIS);
}

bool AspectCamera::FitToBoard(const LevelManager& lm) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  float minX = kInf, maxX = -kInf, minY = kInf, maxY = -kInf;
  float cellsTop = -kInf, cellsBottom = kInf;  // the cells stand still while pieces fall
  bool any = false;
  for (const ItemRef& item : lm.GetItems()) {
    if (!item) continue;
    const engine::Vector3 p = item->transform().position();
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
    if (const Square* cell = item->square.get()) {
      cellsTop = std::max(cellsTop, cell->Position().y);
      cellsBottom = std::min(cellsBottom, cell->Position().y);
    }
    any = true;
  }
  // Cells without a single piece: nothing to measure, the camera keeps its size.
  if (!any) return false;
  fieldHeight = maxY - minY;
  fielgWidth = maxX - minX;
  fieldRect = engine::Rect(minX, maxY, fielgWidth, fieldHeight);
  fraq = fielgWidth > fieldHeight ? fielgWidth : fieldHeight;
  const float size = LevelSize(fielgWidth, fieldHeight, ScreenWidth(), ScreenHeight());
  SetCameraSize(size);
  if (cellsTop >= cellsBottom) CentreBoardBetweenPanels((cellsTop + cellsBottom) * 0.5f, size);
  return true;
}

}  // namespace prismdrop
