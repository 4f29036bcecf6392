// The character's path and walk: straight and curved walks, callbacks, the curve itself.
#include "map/waypoints_mover.h"
#include "map/map_test_fixture.h"
#include "map/spline_curve.h"

namespace prismdrop {

namespace {

using engine::Vector2;
using engine::testing::TestWorld;

// Walks a character through a small scene frame by frame and checks where it stands, how often the
// callback ran and which control points the path picks. Each fixture test loads the scene first,
// because Mover and Point look their objects up by name in the loaded world. At 8 units per second
// the 12 units of the straight route take about 1.5 s, which sets the run times. The last test
// needs no scene and evaluates a SplineCurve alone.
class WaypointsMoverTest : public MapFixture {
 protected:
  // Four waypoints on an L: (0,0) (4,0) (4,4) (8,4); the character starts away from them.
  void LoadPath(bool curved) {
    // The flag goes in as a bare JSON true or false between the two raw strings. The character
    // starts at depth 2, so the depth of 0 in the curved walk shows a change.
    const std::string json = std::string(R"({"objects": [
      {"name": "Path", "components": [{"type": "MapScripts.Scripts.Path", "IsCurved": )") +
                             (curved ? "true" : "false") + R"(,
        "Waypoints": ["Path/P0", "Path/P1", "Path/P2", "Path/P3"]}],
       "children": [{"name": "P0", "position": [0, 0]}, {"name": "P1", "position": [4, 0]},
                    {"name": "P2", "position": [4, 4]}, {"name": "P3", "position": [8, 4]}]},
      {"name": "Character", "position": [-5, -5, 2],
       "components": [{"type": "WaypointsMover", "Path": "Path", "Speed": 8}]}]})";
    ASSERT_TRUE(world_.LoadScene(json));
  }
  static WaypointsMover& Mover() {
    return *TestWorld::Get("Character").GetComponent<WaypointsMover>();
  }
  static engine::GameObject* Point(int i) { return &TestWorld::Get("Path/P" + std::to_string(i)); }
  static Vector2 At() {
    const auto p = TestWorld::Get("Character").transform().position();
    return {p.x, p.y};
  }
};

TEST_F(WaypointsMoverTest, AStraightWalkPassesEachWaypointAndCallsBackOnceOnArrival) {
  LoadPath(false);
  int calls = 0;
  Mover().Move(Point(0), Point(3), [&] { ++calls; });
  EXPECT_EQ(At(), (Vector2{0, 0})) << "starts on the first waypoint";
  world_.RunSeconds(0.75f);  // 6 of the 12 units: on the corner at (4, 4)... or just past it
  EXPECT_NEAR(At().x, 4.0f, 0.2f);
  EXPECT_EQ(calls, 0);
  world_.RunSeconds(1.0f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(At(), (Vector2{8, 4}));
  EXPECT_FALSE(Mover().isRunning());
  world_.RunSeconds(0.5f);
  EXPECT_EQ(calls, 1);
}

TEST_F(WaypointsMoverTest, WalksBackwardsToALowerWaypoint) {
  LoadPath(false);
  bool arrived = false;
  Mover().Move(Point(3), Point(1), [&] { arrived = true; });
  // From (8, 4) over (4, 4) to (4, 0) are 8 units, 1 s at this speed; the other 0.1 s is slack.
  world_.RunSeconds(1.1f);
  EXPECT_TRUE(arrived);
  EXPECT_EQ(At(), (Vector2{4, 0}));
}

TEST_F(WaypointsMoverTest, AWalkToTheSamePointCallsBackAtOnce) {
  LoadPath(true);
  int calls = 0;
  // Start and goal have the same index, so Move arrives before it returns and no frame has to run.
  Mover().Move(Point(2), Point(2), [&] { ++calls; });
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(Mover().isRunning());
  EXPECT_EQ(At(), (Vector2{4, 4}));
}

TEST_F(WaypointsMoverTest, ASecondMoveDuringAWalkIsIgnoredAndNeverCalledBack) {
  LoadPath(false);
  int first = 0;
  int second = 0;
  Mover().Move(Point(0), Point(3), [&] { ++first; });
  world_.RunFrames(5);
  // The first walk must still be running here; Move then returns before it stores the new callback
  // or goal.
  Mover().Move(Point(3), Point(0), [&] { ++second; });
  world_.RunSeconds(3.0f);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(At(), (Vector2{8, 4}));
}

TEST_F(WaypointsMoverTest, ACurvedWalkFollowsTheSplineAndEndsOnTheDestination) {
  LoadPath(true);
  int calls = 0;
  Mover().Move(Point(0), Point(3), [&] { ++calls; });
  // Few enough frames to stay on the first piece, whose control points are used below.
  world_.RunFrames(3);
  EXPECT_EQ(TestWorld::Get("Character").transform().position().z, 0.0f) << "the curve is flat";
  // The first piece runs from P0 to P1 through control points P0 P0 P1 P2.
  SplineCurve piece;
  piece.ApplyPoints({0, 0}, {0, 0}, {4, 0}, {4, 4});
  // Takes t from the mover, so the check does not depend on the frame length.
  const Vector2 expected = piece.GetPoint(Mover()._splineT);
  EXPECT_NEAR(At().x, expected.x, 1e-4);
  EXPECT_NEAR(At().y, expected.y, 1e-4);
  EXPECT_FLOAT_EQ(Mover()._partTime, 0.5f) << "4 units at 8 units per second";
  world_.RunSeconds(3.0f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(At(), (Vector2{8, 4}));
}

TEST_F(WaypointsMoverTest, AMoveBetweenPointsOffThePathIsRefused) {
  LoadPath(false);
  bool called = false;
  Mover().Move(&TestWorld::Get("Character"), Point(2), [&] { called = true; });
  world_.RunSeconds(1.0f);
  EXPECT_FALSE(called);
  EXPECT_FALSE(Mover().isRunning());
  EXPECT_TRUE(Logged("can only walk between waypoints of its path"));
}

TEST_F(WaypointsMoverTest, PathIndexesClampAndLengthsCloseThePolygon) {
  LoadPath(false);
  auto& path = *TestWorld::Get("Path").GetComponent<MapScripts::Scripts::Path>();
  // Indexes outside 0 to 3 are clamped: going forwards from 0 the point before it would be -1 and
  // becomes 0, going backwards from 3 it would be 4 and becomes 3.
  EXPECT_EQ(path.GetSplinePointIndexes(0, true), (std::array<int, 4>{0, 0, 1, 2}));
  EXPECT_EQ(path.GetSplinePointIndexes(2, true), (std::array<int, 4>{1, 2, 3, 3}));
  EXPECT_EQ(path.GetSplinePointIndexes(3, false), (std::array<int, 4>{3, 3, 2, 1}));
  EXPECT_EQ(path.GetSplinePointIndexes(1, false), (std::array<int, 4>{2, 1, 0, 0}));
  EXPECT_FLOAT_EQ(path.GetLength(1), 4.0f);
  // From (8, 4) back to (0, 0): 64 + 16 = 80.
  EXPECT_FLOAT_EQ(path.GetLength(3), std::sqrt(80.0f)) << "the last point joins the first";
  EXPECT_FLOAT_EQ(path.GetLength(), 12.0f + std::sqrt(80.0f));
}

TEST(SplineCurveTest, RunsThroughTheMiddlePointsAsCatmullRom) {
  SplineCurve c;
  c.ApplyPoints({0, 0}, {1, 2}, {3, 3}, {4, 1});
  EXPECT_EQ(c.GetPoint(0.0f), (Vector2{1, 2}));
  EXPECT_EQ(c.GetPoint(1.0f), (Vector2{3, 3}));
  // Half way, the terms below add up to 4 for x and 5.5 for y, so the point is (2, 2.75).
  const Vector2 mid = c.GetPoint(0.5f);
  // 0.5 * (2b + (c-a)/2 + (2a-5b+4c-d)/4 + (-a+3b-3c+d)/8)
  EXPECT_FLOAT_EQ(mid.x, 0.5f * (2 + 1.5f + 0.75f - 0.25f));
  EXPECT_FLOAT_EQ(mid.y, 0.5f * (4 + 1.5f + 0.25f - 0.25f));
}

}  // namespace

}  // namespace prismdrop
