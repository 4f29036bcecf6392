// A piece's destruction and special effects on a real board: chains of striped pieces, the
// clamped package, the special piece a marked piece leaves, colour bombs in play and at the end
// of a level, the time bonus, the quiet fade-out, and that every destroyed piece really goes.
#include <set>

#include "board/item_effects.h"
#include "engine/core/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/prefab.h"
#include "level/resolution_test_support.h"

namespace prismdrop {

namespace {

using ItemDestroy = ResolutionTest;

// Pieces on the board that are being destroyed.
std::set<std::pair<int, int>> Destroying(const LevelManager& lm) {
  std::set<std::pair<int, int>> out;
  for (engine::GameObject* obj : engine::GameObject::FindGameObjectsWithTag("Item")) {
    const Item* piece = obj->GetComponent<Item>();
    if (piece && piece->destroying && piece->square)
      out.insert({piece->square->col, piece->square->row});
  }
  (void)lm;
  return out;
}

TEST_F(ItemDestroy, AStripedPieceFiresAnotherInTheSameCall) {
  PlainBoard(5, 5);
  MakeSpecial(PieceAt(1, 2), ItemsTypes::HORIZONTAL_STRIPPED);
  MakeSpecial(PieceAt(3, 2), ItemsTypes::VERTICAL_STRIPPED);
  PieceAt(1, 2)->DestroyItem(true);
  // Row 2 and column 3 go in this call, each piece once: 5 + 5 - 1 pieces, each scoring once.
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) {
      Item* piece = PieceAt(c, r);
      const bool hit = r == 2 || c == 3;
      EXPECT_EQ(piece == nullptr, hit) << c << "," << r;
      if (piece) {
        EXPECT_FALSE(piece->destroying) << c << "," << r;
      }
    }
  EXPECT_EQ(LevelManager::Score, 90);
}

TEST_F(ItemDestroy, EffectsSpareColourBombsAndIngredients) {
  PlainBoard(5, 5);
  MakeSpecial(PieceAt(0, 1), ItemsTypes::HORIZONTAL_STRIPPED);
  MakeSpecial(PieceAt(2, 1), ItemsTypes::BOMB);
  MakeSpecial(PieceAt(4, 1), ItemsTypes::INGREDIENT);
  PieceAt(0, 1)->DestroyItem(true);
  EXPECT_FALSE(PieceAt(2, 1)->destroying);
  EXPECT_FALSE(PieceAt(4, 1)->destroying);
  EXPECT_EQ(LevelManager::Score, 30);
}

TEST_F(ItemDestroy, APackageInACornerExplodesItsClampedBlockOnce) {
  PlainBoard(5, 5);
  MakeSpecial(PieceAt(0, 0), ItemsTypes::PACKAGE);
  PieceAt(0, 0)->DestroyItem(true);
  EXPECT_EQ(Destroying(*lm).size(), 1u) << "the package waits 0.1 s before it goes off";
  RunFrames(8);
  EXPECT_EQ(LevelManager::Score, 40);  // the package and its three neighbours, once each
  EXPECT_EQ(PieceAt(2, 0)->destroying, false);
  EXPECT_EQ(PieceAt(0, 2)->destroying, false);
  for (auto [c, r] : {std::pair{1, 0}, {0, 1}, {1, 1}}) EXPECT_EQ(PieceAt(c, r), nullptr);
}

TEST_F(ItemDestroy, DestroyPackageCalledDirectlyTakesThePackageToo) {
  PlainBoard(5, 5);
  Item* package = PieceAt(2, 2);
  MakeSpecial(package, ItemsTypes::PACKAGE);
  package->DestroyPackage();
  EXPECT_TRUE(package->destroying);
  EXPECT_EQ(package->currentType, ItemsTypes::NONE);
  RunFrames(10);
  EXPECT_EQ(LevelManager::Score, 90);  // nine pieces, the package's later own request ignored
}

TEST_F(ItemDestroy, AMarkedPieceLeavesItsSpecialPieceInPlace) {
  struct Case {
    ItemsTypes kind;
    int colour;  // the colour the new piece ends with
    const char* picture;
  };
  for (const Case& k : {Case{ItemsTypes::BOMB, kBombColor, "colorbomb"},
                        Case{ItemsTypes::PACKAGE, 2, "Item2_package"},
                        Case{ItemsTypes::VERTICAL_STRIPPED, 2, "Item2_striped_v"}}) {
    Reset(1);
    PlainBoard(5, 5);
    Item* marked = PieceAt(2, 2);
    marked->SetColor(2);
    marked->NextType(k.kind);
    marked->DestroyItem(true);
    ASSERT_TRUE(RunUntil([&] { return PieceAt(2, 2) != nullptr; }, 120));
    Item* made = PieceAt(2, 2);
    const engine::Vector3 at = made->transform().position();
    EXPECT_NEAR(at.y, Cell(2, 2)->Position().y, 1e-4) << "stands in the cell, does not drop";
    ASSERT_TRUE(RunUntil([&] { return made->currentType == k.kind; }, 120));
    EXPECT_EQ(made->color(), k.colour);
    EXPECT_EQ(made->sprRenderer->sprite.name(), k.picture);
    EXPECT_FALSE(made->falling);
    EXPECT_FALSE(made->justCreatedItem);
  }
}

TEST_F(ItemDestroy, AColourBombGoesOffOnlyAtTheEndOfALevel) {
  for (GameState status : {GameState::Playing, GameState::PreWinAnimations}) {
    Reset(1);
    PlainBoard(5, 5);
    lm->GameStatus = status;
    Item* bomb = PieceAt(1, 1);
    MakeSpecial(bomb, ItemsTypes::BOMB);
    bomb->color(kBombColor);
    bomb->DestroyItem(true);
    // At the end of a level it goes off on the colour of a random plain piece: every piece of
    // that one colour goes with it. In play it goes alone.
    std::set<int> colours;
    int others = 0;
    for (engine::GameObject* obj : engine::GameObject::FindGameObjectsWithTag("Item")) {
      const Item* piece = obj->GetComponent<Item>();
      if (!piece || piece == bomb || !piece->destroying) continue;
      ++others;
      EXPECT_EQ(piece->currentType, ItemsTypes::NONE);
      colours.insert(piece->color());
    }
    EXPECT_EQ(others > 0, status == GameState::PreWinAnimations) << static_cast<int>(status);
    EXPECT_LE(colours.size(), 1u);
    EXPECT_TRUE(bomb->destroying);
  }
}

TEST_F(ItemDestroy, TheTimeBonusAddsFiveSecondsOnlyInPlay) {
  struct Case {
    GameState status;
    int added;
  };
  for (const Case& k : {Case{GameState::Playing, 5}, Case{GameState::PreWinAnimations, 0}}) {
    Reset(1);
    Board({"10 10 10", "10 10 10", "10 10 10"}, 5, "1/60");
    lm->GameStatus = k.status;
    Item* piece = PieceAt(1, 1);
    engine::GameObject* marker = engine::Instantiate("Prefabs/5sec", &piece->gameObject());
    ASSERT_NE(marker, nullptr);
    marker->name("5sec");
    const int before = lm->Limit;
    piece->DestroyItem(true);
    EXPECT_EQ(lm->Limit - before, k.added);
    EXPECT_EQ(marker->parent(), nullptr) << "the marker flies off on its own";
    EXPECT_EQ(marker->GetComponent<engine::Animator>()->currentState(), "5secfly");
  }
}

TEST_F(ItemDestroy, EveryDestroyedPieceGoesEvenWithThePoolUsedUp) {
  PlainBoard(7, 7);
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 7; ++c) PieceAt(c, r)->DestroyItem(true);  // 49 > 20 pooled effects
  EXPECT_TRUE(
      RunUntil([&] { return engine::GameObject::FindGameObjectsWithTag("Item").empty(); }, 120));
  EXPECT_TRUE(lm->IsAllDestoyFinished());
  EXPECT_EQ(LevelManager::Score, 490);
}

TEST_F(ItemDestroy, ThePooledExplosionEndsTheWaitOfItsPiece) {
  PlainBoard(3, 3);
  Item* piece = PieceAt(1, 1);
  // Without its own destroy animation the piece is released by the explosion's hook alone.
  piece->anim->speed(0.f);
  piece->DestroyItem(true);
  EXPECT_FALSE(piece->animationFinished);
  EXPECT_TRUE(RunUntil([&] { return piece->animationFinished; }, 60));
}

TEST_F(ItemDestroy, SmoothDestroyFadesWithoutScoreOrHit) {
  Board({"10 21 10", "10 10 10"});
  Item* piece = PieceAt(1, 0);
  engine::ObjectRef obj(&piece->gameObject());
  piece->SmoothDestroy();
  EXPECT_EQ(PieceAt(1, 0), nullptr);
  RunFrames(30);
  EXPECT_TRUE(obj) << "still fading";
  RunFrames(40);
  EXPECT_FALSE(obj);
  EXPECT_EQ(LevelManager::Score, 0);
  EXPECT_EQ(Cell(1, 0)->type, SquareTypes::BLOCK) << "its cell was not hit";
}

TEST_F(ItemDestroy, ATypeEditedByHandIsAppliedByTheTypeChange) {
  PlainBoard(3, 3);
  Item* piece = PieceAt(0, 0);
  piece->debugType = ItemsTypes::PACKAGE;
  EXPECT_TRUE(RunUntil([&] { return piece->currentType == ItemsTypes::PACKAGE; }, 120));
  EXPECT_EQ(piece->NextType(), ItemsTypes::NONE);
  // A kind written straight into currentType with debugType NONE stays (a change to NONE does
  // nothing).
  Item* other = PieceAt(2, 2);
  other->currentType = ItemsTypes::HORIZONTAL_STRIPPED;
  RunFrames(30);
  EXPECT_EQ(other->currentType, ItemsTypes::HORIZONTAL_STRIPPED);
}

TEST_F(ItemDestroy, DestroyColorTakesEveryPieceOfTheColour) {
  PlainBoard(5, 5);
  int reds = 0;
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) reds += PieceAt(c, r)->color() == 0;
  PieceAt(0, 0)->DestroyColor(0);
  EXPECT_EQ(static_cast<int>(Destroying(*lm).size()), reds);
  EXPECT_EQ(LevelManager::Score, 10 * reds);
}

}  // namespace

}  // namespace prismdrop
