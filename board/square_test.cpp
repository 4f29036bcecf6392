// Cell rules on a built board: neighbours at the edges, layers lost to hits with their score and
// goal reports, chipping of solid and thriving neighbours, new pieces, and falling through holes.
#include "level/board_test_fixture.h"

#include "engine/graphics/ballistic_body.h"

namespace prismdrop {

namespace {

using SquareRules = BoardTest;

TEST_F(SquareRules, NeighboursAtTheEdges) {
  Load(LevelText("11 11 11\n11 11 11\n11 11 11\n", 3, 3));
  Build();
  Square* corner = Cell(0, 0);
  EXPECT_EQ(corner->GetNeighborLeft(false), nullptr);
  EXPECT_EQ(corner->GetNeighborLeft(true), corner);
  EXPECT_EQ(corner->GetNeighborTop(false), nullptr);
  EXPECT_EQ(corner->GetNeighborTop(true), corner);
  Square* far = Cell(2, 2);
  EXPECT_EQ(far->GetNeighborRight(false), nullptr);
  EXPECT_EQ(far->GetNeighborRight(true), far);
  EXPECT_EQ(far->GetNeighborBottom(false), nullptr);
  EXPECT_EQ(far->GetNeighborBottom(true), far);
  // Bottom, top, left, right.
  const auto around = Cell(1, 1)->GetAllNeghbors();
  EXPECT_EQ(around, (std::vector<Square*>{Cell(1, 2), Cell(1, 0), Cell(0, 1), Cell(2, 1)}));
  EXPECT_EQ(corner->GetAllNeghbors(), (std::vector<Square*>{Cell(0, 1), Cell(1, 0)}));
}

TEST_F(SquareRules, DoubleBlockTakesTwoHits) {
  Load(LevelText("50 11\n", 2, 1, 3));
  Build();
  Square* cell = Cell(0, 0);
  ASSERT_EQ(cell->block.size(), 2u);
  EXPECT_EQ(cell->type, SquareTypes::BLOCK);
  EXPECT_EQ(lm->TargetBlocks(), 2);
  LevelManager::Score = 0;
  cell->DestroyBlock();
  EXPECT_EQ(cell->type, SquareTypes::BLOCK);
  EXPECT_EQ(cell->block.size(), 1u);
  EXPECT_EQ(lm->TargetBlocks(), 1);
  EXPECT_EQ(LevelManager::Score, 100);
  cell->DestroyBlock();
  EXPECT_EQ(cell->type, SquareTypes::EMPTY);
  EXPECT_TRUE(cell->block.empty());
  EXPECT_EQ(lm->TargetBlocks(), 0);
  EXPECT_EQ(LevelManager::Score, 200);
  // A hit on a cell without layers changes nothing.
  cell->DestroyBlock();
  EXPECT_EQ(lm->TargetBlocks(), 0);
}

TEST_F(SquareRules, WireOverABlockFliesOffFirst) {
  Load(LevelText("23 11\n", 2, 1, 3));
  Build();
  Square* cell = Cell(0, 0);
  EXPECT_EQ(cell->type, SquareTypes::WIREBLOCK);
  ASSERT_EQ(cell->block.size(), 2u);
  engine::GameObject* wire = cell->block.back().get();
  cell->DestroyBlock();
  EXPECT_EQ(cell->type, SquareTypes::BLOCK);
  EXPECT_EQ(lm->TargetBlocks(), 1);                                 // the wire is not a goal layer
  ASSERT_NE(wire->GetComponent<engine::BallisticBody>(), nullptr);  // it flies off
  cell->DestroyBlock();
  EXPECT_EQ(cell->type, SquareTypes::EMPTY);
  EXPECT_EQ(lm->TargetBlocks(), 0);
  // The wire object is gone 1.5 s after its hit.
  engine::ObjectRef wireRef = wire;
  RunFrames(100);
  EXPECT_FALSE(wireRef);
}

TEST_F(SquareRules, HitsChipSolidAndThrivingNeighboursOnly) {
  // A solid block right of the hit cell, a thriving block below it, a solid next to the solid and
  // an indestructible block above.
  Load(LevelText("11 16 11\n11 11 14 14\n11 17 11\n", 4, 3));
  Build();
  Square* hit = Cell(1, 1);
  lm->thrivingBlockDestroyed = false;
  hit->DestroyBlock();
  EXPECT_EQ(Cell(2, 1)->type, SquareTypes::EMPTY);
  EXPECT_EQ(Cell(1, 2)->type, SquareTypes::EMPTY);
  EXPECT_TRUE(lm->thrivingBlockDestroyed);
  EXPECT_EQ(Cell(3, 1)->type, SquareTypes::SOLIDBLOCK);  // solid cells pass no hit on
  EXPECT_EQ(Cell(1, 0)->type, SquareTypes::UNDESTROYABLE);
  Cell(1, 0)->DestroyBlock();
  EXPECT_EQ(Cell(1, 0)->type, SquareTypes::UNDESTROYABLE);
}

TEST_F(SquareRules, CellCodesBuildTheirKinds) {
  Load(LevelText("00 11 21 50 13 14 16 17 34\n", 9, 1, 3));
  Build();
  const SquareTypes kinds[] = {
      SquareTypes::NONE,          SquareTypes::EMPTY,     SquareTypes::BLOCK,
      SquareTypes::BLOCK,         SquareTypes::WIREBLOCK, SquareTypes::SOLIDBLOCK,
      SquareTypes::UNDESTROYABLE, SquareTypes::THRIVING,  SquareTypes::EMPTY};
  const std::size_t layers[] = {0, 0, 1, 2, 1, 1, 1, 1, 0};
  for (int col = 0; col < 9; ++col) {
    EXPECT_EQ(Cell(col, 0)->type, kinds[col]) << col;
    EXPECT_EQ(Cell(col, 0)->block.size(), layers[col]) << col;
  }
  EXPECT_FALSE(Cell(0, 0)->GetComponent<engine::SpriteRenderer>()->enabled());
  EXPECT_EQ(lm->TargetBlocks(), 3);
}

TEST_F(SquareRules, GenItemFallingStartsThreeUnitsAbove) {
  Load(LevelText("00 11\n", 2, 1));
  Build();
  EXPECT_EQ(Cell(0, 0)->GenItem(true), nullptr);
  EXPECT_FALSE(Cell(0, 0)->item);
  Square* open = Cell(1, 0);
  if (open->item) engine::Destroy(&open->item->gameObject());
  open->item.reset();
  Item* piece = open->GenItem(true);
  ASSERT_NE(piece, nullptr);
  EXPECT_TRUE(piece->justCreatedItem);
  EXPECT_EQ(open->item.get(), piece);
  EXPECT_EQ(piece->square.get(), open);
  const engine::Vector3 d = piece->transform().position() - open->Position();
  EXPECT_NEAR(d.y, 3.f, 1e-4);
  EXPECT_NEAR(d.z, -Item::kInFront, 1e-4);
}

TEST_F(SquareRules, FallOutPassesHolesAndStopsAboveSolids) {
  Load(LevelText("11 11\n00 00\n00 14\n11 11\n", 2, 4));
  BuildAndFill();
  Item* left = PieceAt(0, 0);
  ASSERT_NE(left, nullptr);
  engine::Destroy(&PieceAt(0, 3)->gameObject());
  Cell(0, 3)->item.reset();
  Cell(0, 0)->FallOut();
  EXPECT_EQ(PieceAt(0, 3), left);
  EXPECT_FALSE(Cell(0, 0)->item);
  EXPECT_EQ(left->square.get(), Cell(0, 3));
  // Column 1: a hole, then a solid block — the piece stays.
  Item* right = PieceAt(1, 0);
  Cell(1, 0)->FallOut();
  EXPECT_EQ(PieceAt(1, 0), right);
}

TEST_F(SquareRules, SolidAboveIsFoundUpTheColumn) {
  Load(LevelText("14 11\n11 11\n", 2, 2));
  Build();
  EXPECT_TRUE(Cell(0, 1)->IsHaveSolidAbove());
  EXPECT_FALSE(Cell(1, 1)->IsHaveSolidAbove());
}

TEST_F(SquareRules, ExitMarkersSitUnderTheBottomRowOfIngredientLevels) {
  const std::string rows = "11 11\n11 11\n";
  Load(LevelText(rows, 2, 2, 2) + "COLLECT COUNT 1\nCOLLECT ITEMS 1\n", 4);
  Build();
  RunFrames(1);
  EXPECT_NE(Cell(0, 1)->gameObject().FindChild("arrow_ingredients"), nullptr);
  EXPECT_EQ(Cell(0, 0)->gameObject().FindChild("arrow_ingredients"), nullptr);
}

}  // namespace

}  // namespace prismdrop
