// Camera fitting: the map view's width on a phone screen, boards of several sizes on several
// screens, the smallest size, and a board whose cells hold no piece.
#include "presentation/aspect_camera.h"

#include "engine/core/screen.h"
#include "engine/graphics/camera.h"
#include "level/board_test_fixture.h"

namespace prismdrop {

namespace {

class AspectCameraTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    cam->tag("MainCamera");
    camera = cam->AddComponent<engine::Camera>();
    camera->orthographicSize = 5.3f;  // what the level engine's display switch leaves
    engine::GameObject* wallet = engine::GameObject::Create("Wallet");
    fitting = wallet->AddComponent<AspectCamera>();
  }

  // A level of `cols` x `rows` cells of `code`, prepared as the game does on a screen of the
  // given pixels, frames run until the fill has ended.
  void Enter(int cols, int rows, int width, int height, const std::string& code = "11") {
    engine::Screen::SetSize(width, height);
    std::string text;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) text += (c ? " " : "") + code;
      text += "\n";
    }
    level = LevelText(text, cols, rows);
    // Drawn at full scale, so cell centres are squareWidth (1.2) world units apart.
    lm->GameField->transform().localScale(engine::Vector3::one());
    lm->gameStatus(GameState::PrepareGame);  // raises OnEnterGame
    engineSize = camera->orthographicSize;   // the level engine's own size for a level
    Load(level);
    lm->gameStatus(GameState::WaitForPopup);
    RunFrames(3);
  }

  engine::Camera* camera = nullptr;
  AspectCamera* fitting = nullptr;
  std::string level;
  float engineSize = 0.f;
};

TEST_F(AspectCameraTest, TheMapIsEightUnitsWide) {
  engine::Screen::SetSize(1080, 1920);
  ASSERT_EQ(lm->gameStatus(), GameState::Map);
  LevelManager::OnMapState.Invoke();
  RunFrames(1);
  EXPECT_NEAR(camera->orthographicSize, 4.f * 1920.f / 1080.f, 1e-4);
  EXPECT_NEAR(2.f * camera->orthographicSize * camera->aspect(), 8.f, 1e-4);
}

struct BoardCase {
  int cols, rows, width, height;
  float size;
};

TEST_F(AspectCameraTest, TheBoardAndItsMarginsFit) {
  const BoardCase cases[] = {
      {9, 9, 1080, 2340, 11.9f},     // the width term wins: 9.6 * 2340 / 1080 / 2 + 1.5
      {3, 3, 1080, 1920, 5.7f},      // the height term wins: (2.4 + 5) / 2 + 2
      {9, 9, 1080, 1920, 10.0333f},  // 9.6 * 1920 / 1080 / 2 + 1.5 against 9.3
      {1, 1, 1920, 1080, 4.5f},      // a single piece: (0 + 5) / 2 + 2
      // 3:4: the panels take 540 of 960 pixels; the board and its edge fit the other 420:
      // (9.6 + 1.8) * 960 / (2 * 420)
      {9, 9, 720, 960, 13.0286f},
      {9, 9, 432, 960, 12.1667f},  // 9:20: the width term, 9.6 * 960 / 432 / 2 + 1.5
  };
  for (const BoardCase& c : cases) {
    SetUp();  // a fresh engine for each board
    Enter(c.cols, c.rows, c.width, c.height);
    EXPECT_NEAR(camera->orthographicSize, c.size, 1e-3) << c.cols << "x" << c.rows;
    const float pitch = lm->squareWidth;
    EXPECT_NEAR(fitting->fielgWidth, pitch * static_cast<float>(c.cols - 1), 1e-3);
    EXPECT_NEAR(fitting->fieldHeight, pitch * static_cast<float>(c.rows - 1), 1e-3);
    // The board's centre is in the middle of the band between the level screen's panels: 270
    // and 135 units of a 540-unit-wide screen above and below.
    const float unit = static_cast<float>(c.width) / 540.f;
    const float middle = (270.f * unit + static_cast<float>(c.height) - 135.f * unit) / 2.f;
    const engine::Rect& board = fitting->fieldRect;
    const engine::Vector3 centre{board.x + board.width / 2, board.y - board.height / 2, 0.f};
    EXPECT_NEAR(camera->WorldToScreenPoint(centre).y, middle, 2.f) << c.cols << "x" << c.rows;
  }
}

TEST_F(AspectCameraTest, AResizedScreenIsFittedAgainAtOnce) {
  Enter(9, 9, 1080, 1920);
  ASSERT_NEAR(camera->orthographicSize, 10.0333f, 1e-3);
  engine::Screen::SetSize(720, 960);
  RunFrames(2);
  EXPECT_NEAR(camera->orthographicSize, 13.0286f, 1e-3);
}

TEST_F(AspectCameraTest, ABoardWithoutPiecesKeepsTheCameraSize) {
  Enter(3, 3, 1080, 1920, "00");
  ASSERT_FALSE(lm->GetItems().empty());
  EXPECT_FLOAT_EQ(camera->orthographicSize, engineSize);
}

TEST_F(AspectCameraTest, AnInactiveFittingIgnoresTheEventsAndFitsTheViewWhenActiveAgain) {
  engine::Screen::SetSize(1080, 1920);
  fitting->gameObject().SetActive(false);
  camera->orthographicSize = 5.3f;
  LevelManager::OnMapState.Invoke();
  RunFrames(1);
  EXPECT_FLOAT_EQ(camera->orthographicSize, 5.3f);
  // The map was shown before the fitting came back (as at the game's start, where the level
  // engine shows it before the wallet adds the fitting): it is fitted all the same.
  fitting->gameObject().SetActive(true);
  RunFrames(1);
  EXPECT_NEAR(camera->orthographicSize, 4.f * 1920.f / 1080.f, 1e-4);
}

}  // namespace

}  // namespace prismdrop
