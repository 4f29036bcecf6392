// Cost of one offscreen frame at 540 x 960: 200 sprites (the game's piece pictures, SVG
// rasterised once) and 50 outlined texts on an overlay canvas, every one of them moved by an
// Update each frame, then laid out, drawn and flushed. Goal: median under 3 ms of CPU.
//
// Variants: texts whose words stay the same (only their places change), and a HUD where ten of
// the fifty texts show a new number every frame (each one rasterised again).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/core/component.h"
#include "engine/core/frame_loop.h"
#include "engine/core/game_object.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/canvas.h"
#include "engine/graphics/rect_transform.h"
#include "engine/graphics/sprite_renderer.h"
#include "engine/graphics/text.h"
#include "engine/testing/test_world.h"

namespace {

using namespace engine;

constexpr int kSprites = 200;
constexpr int kTexts = 50;

// Bobs and rocks its object around where it started, a little further each frame; each object
// starts at a phase of its own, so the sprites show many different angles at once.
class Bobber : public Component {
 public:
  Vector3 home;
  float phase = 0.0f;

 protected:
  void Start() override { home = transform().localPosition(); }
  void Update() override {
    phase += 0.05f;
    transform().localPosition({home.x + 0.05f * std::sin(phase), home.y, home.z});
    transform().localRotation(5.0f * std::sin(phase * 0.5f));
  }
};

// A text that drifts along its anchor and, when counting, shows a new number every frame.
class Label : public Component {
 public:
  bool counting = false;
  int value = 0;

 protected:
  void Update() override {
    auto* rect = GetComponent<RectTransform>();
    rect->anchoredPosition.x = static_cast<float>(value % 20) - 10.0f;
    ++value;
    if (counting) GetComponent<Text>()->text = std::to_string(1000 + value);
  }
};

void BuildScene(int countingTexts) {
  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag("MainCamera");
  cam->transform().localPosition({0, 0, -10});
  cam->AddComponent<Camera>()->orthographicSize = 5.0f;

  GameObject* board = GameObject::Create("Board");
  for (int i = 0; i < kSprites; ++i) {
    GameObject* piece = GameObject::Create("Item", board);
    piece->transform().localPosition(
        {-2.5f + 0.4f * static_cast<float>(i % 14), -4.0f + 0.55f * static_cast<float>(i / 14), 0});
    auto* sprite = piece->AddComponent<SpriteRenderer>();
    sprite->sprite = "sprites/items/Item" + std::to_string(i % 6);
    sprite->size = {0.6f, 0.6f};
    sprite->sortingOrder = i % 3;
    piece->AddComponent<Bobber>()->phase = 0.37f * static_cast<float>(i);
  }

  GameObject* canvasObj = GameObject::Create("Canvas");
  canvasObj->AddComponent<Canvas>();
  canvasObj->AddComponent<CanvasScaler>();
  for (int i = 0; i < kTexts; ++i) {
    GameObject* label = GameObject::Create("Label", canvasObj);
    auto* rect = label->AddComponent<RectTransform>();
    rect->anchoredPosition = {0.0f, 440.0f - 18.0f * static_cast<float>(i)};
    rect->sizeDelta = {260.0f, 24.0f};
    auto* text = label->AddComponent<Text>();
    text->text = "Score " + std::to_string(i * 150);
    text->fontSize = 18.0f;
    text->outlineWidth = 1.0f;
    label->AddComponent<Label>()->counting = i < countingTexts;
  }
}

void RunFrames(benchmark::State& state, int countingTexts) {
  testing::TestWorld world;
  world.EnableDisplay({540, 960});
  BuildScene(countingTexts);
  world.RunFrames(10);  // every picture rasterised, every text cached
  for (auto _ : state) FrameLoop::RunFrame(1.0f / 60.0f);
  state.counters["sprites"] = kSprites;
  state.counters["texts"] = kTexts;
}

void BM_Frame200Sprites50Texts(benchmark::State& state) {
  RunFrames(state, 0);
}
BENCHMARK(BM_Frame200Sprites50Texts)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

void BM_Frame200Sprites50TextsTenCounting(benchmark::State& state) {
  RunFrames(state, 10);
}
BENCHMARK(BM_Frame200Sprites50TextsTenCounting)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
