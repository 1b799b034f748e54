// The view frustum: planes from the current matrices and the point and box
// tests, including the points that lie exactly on a plane.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include "support/EngineTestContext.h"

namespace {

using testing_support::EngineTest;

class FrustumTest : public EngineTest {
 protected:
  // A 90 degree square frustum from the origin looking down -z, near 1,
  // far 100, with the camera moved by the given view translation.
  void LookFrom(float tx, float ty, float tz, double zFar = 100) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(90, 1, 1, zFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(tx, ty, tz);
    e->ExtractFrustumPlanes();
  }
};

TEST_F(FrustumTest, PointsInsideOutsideAndOnThePlanes) {
  LookFrom(0, 0, 0);
  struct Case {
    float point[3];
    bool inside;
  };
  const Case cases[] = {
      {{0, 0, -10}, true},
      {{0, 0, 10}, false},       // behind
      {{0, 0, -1.01f}, true},
      {{0, 0, -0.99f}, false},
      {{0, 0, -101}, false},
      {{9.9f, 0, -10}, true},    // the 90 degree side: x = -z
      {{10.1f, 0, -10}, false},
      {{0, -10.1f, -10}, false},
      {{-9.9f, 9.9f, -10}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(e->PointInFrustum(c.point), c.inside)
        << c.point[0] << ", " << c.point[1] << ", " << c.point[2];
  }
  // Near 1 and far 3 make both planes exact in floating point, so a point
  // lying on one really is on it: outside.
  LookFrom(0, 0, 0, 3);
  const float onNear[3] = {0, 0, -1}, onFar[3] = {0, 0, -3}, between[3] = {0, 0, -2};
  EXPECT_FALSE(e->PointInFrustum(onNear));
  EXPECT_FALSE(e->PointInFrustum(onFar));
  EXPECT_TRUE(e->PointInFrustum(between));

  // The planes follow the view: a camera moved back by 20 sees the origin.
  const float origin[3] = {0, 0, 0};
  LookFrom(0, 0, 0);
  EXPECT_FALSE(e->PointInFrustum(origin));
  LookFrom(0, 0, -20);
  EXPECT_TRUE(e->PointInFrustum(origin));
}

TEST_F(FrustumTest, ABoxIsRejectedOnlyWhenOnePlaneHasAllCornersOutside) {
  LookFrom(0, 0, 0);
  auto box = [](float cx, float cy, float cz, float h, float corners[8][3]) {
    for (int k = 0; k < 8; ++k) {
      corners[k][0] = cx + ((k & 1) ? h : -h);
      corners[k][1] = cy + ((k & 2) ? h : -h);
      corners[k][2] = cz + ((k & 4) ? h : -h);
    }
  };
  struct Case {
    float centre[3];
    float half;
    bool visible;
  };
  const Case cases[] = {
      {{0, 0, -10}, 1, true},
      {{0, 0, 10}, 1, false},      // wholly behind
      {{12, 0, -10}, 1.5f, true},  // straddles the right plane
      {{20, 0, -10}, 1, false},
      {{0, 0, -150}, 10, false},   // beyond the far plane
      // Outside near a frustum edge, yet no single plane has all 8 corners
      // behind it: counted as visible.
      {{11.5f, 11.5f, -10}, 2, true},
  };
  for (const Case& c : cases) {
    float corners[8][3];
    box(c.centre[0], c.centre[1], c.centre[2], c.half, corners);
    EXPECT_EQ(e->BoxInFrustum(corners), c.visible) << c.centre[0] << ", " << c.centre[2];
  }
}

TEST_F(FrustumTest, EveryViewCapturesItsPlanes) {
  e->SetCameraPosition(0, 0, 0);
  e->ApplyMonoView();
  const float ahead[3] = {0, 0, -50};
  EXPECT_TRUE(e->PointInFrustum(ahead));
  e->SetCameraRotation(0, 180, 0);  // turn round
  e->ApplyMonoView();
  EXPECT_FALSE(e->PointInFrustum(ahead));
  const float behind[3] = {0, 0, 50};
  EXPECT_TRUE(e->PointInFrustum(behind));
}

}  // namespace
