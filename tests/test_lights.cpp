// Lights in a real GL context: the stored position of free-standing and
// following lights, when the models are invalidated, the eye-space
// position GL holds after Update, and the GL light of the first light after
// a scene is cleared.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "support/EngineTestContext.h"

namespace {

using testing_support::EngineTest;

class LightTest : public EngineTest {
 protected:
  Model* AddModel() {
    Model* m = e->GetModel(e->AddModel("no such model", false));
    m->SetEnabled(1);
    return m;
  }
  void ExpectGLPosition(GLenum light, float x, float y, float z, float w, const char* what) {
    float p[4];
    glGetLightfv(light, GL_POSITION, p);
    EXPECT_FLOAT_EQ(p[0], x) << what;
    EXPECT_FLOAT_EQ(p[1], y) << what;
    EXPECT_FLOAT_EQ(p[2], z) << what;
    EXPECT_FLOAT_EQ(p[3], w) << what;
  }
};

TEST_F(LightTest, StartsOffWithItsDefaultsOnTheNextGLLight) {
  Light* first = e->GetLight(e->AddLight());
  Light* second = e->GetLight(e->AddLight());
  EXPECT_EQ(first->glLight, GL_LIGHT0);
  EXPECT_EQ(second->glLight, GL_LIGHT1);
  EXPECT_EQ(first->followModel, -1);
  EXPECT_EQ(first->enabled, 0);
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
  float diffuse[4];
  glGetLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
  EXPECT_EQ(diffuse[2], 1);
  GLfloat local = 0;
  glGetFloatv(GL_LIGHT_MODEL_LOCAL_VIEWER, &local);
  EXPECT_EQ(local, 1);
  second->SetDiffuse(0.5f, 0.25f, 0.125f);
  glGetLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
  EXPECT_EQ(diffuse[1], 0.25f);
  EXPECT_EQ(diffuse[3], 1);

  // The scene's teardown turns the GL lights off for real, and the first
  // light of the next scene is GL_LIGHT0 again.
  second->SetEnabled(1);
  ASSERT_TRUE(glIsEnabled(GL_LIGHT1));
  e->ClearScene();
  EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
  Light* next = e->GetLight(e->AddLight());
  EXPECT_EQ(next->glLight, GL_LIGHT0);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(LightTest, StoredPositionAndInvalidation) {
  Model* m = AddModel();
  Light* free = e->GetLight(e->AddLight());
  Light* follower = e->GetLight(e->AddLightFor(0));
  EXPECT_EQ(follower->followModel, 0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  free->SetPosition(0, 0, 100, 1);
  follower->SetPosition(0, 0, 100, 1);
  EXPECT_EQ(free->position[2], -100);
  EXPECT_EQ(free->glPosition[2], -100);
  EXPECT_EQ(follower->position[2], 100);
  ExpectGLPosition(GL_LIGHT0, 0, 0, -100, 1, "sent at once");

  struct Step {
    const char* what;
    void (*call)(Light*);
    int invalidates;
  };
  const Step steps[] = {
      {"a new position", [](Light* l) { l->SetPosition(1, 2, 3, 1); }, 1},
      {"the same position", [](Light* l) { l->SetPosition(1, 2, 3, 1); }, 0},
      {"only w changed", [](Light* l) { l->SetPosition(1, 2, 3, 0); }, 0},
      {"a rotation", [](Light* l) { l->SetRotation(0, 90, 0); }, 1},
      {"the same rotation", [](Light* l) { l->SetRotation(0, 90, 0); }, 0},
      {"enabled", [](Light* l) { l->SetEnabled(1); }, 1},
      {"enabled again", [](Light* l) { l->SetEnabled(1); }, 1},
      {"a colour", [](Light* l) { l->SetAmbient(0, 0, 0); }, 0},
  };
  for (const Step& s : steps) {
    m->dirty = 0;
    s.call(free);
    EXPECT_EQ(m->dirty, s.invalidates) << s.what;
  }
}

TEST_F(LightTest, UpdateSendsThePositionUnderTheViewAndFollowsAShownModel) {
  Model* m = AddModel();
  Light* free = e->GetLight(e->AddLight());
  Light* follower = e->GetLight(e->AddLightFor(0));
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  free->SetPosition(1, 2, 3, 1);
  glTranslatef(10, 0, 0);
  free->Update();
  ExpectGLPosition(GL_LIGHT0, 11, 2, -3, 1, "the view's translation applied");

  m->SetPosition(5, 6, 7);
  m->SetRotation(10, 20, 30);
  m->visible = 1;
  follower->Update();
  EXPECT_EQ(follower->position[0], 5);
  EXPECT_EQ(follower->position[2], -7) << "the model's stored z, not negated again";
  EXPECT_EQ(follower->rotation[2], -30);
  ExpectGLPosition(GL_LIGHT1, 15, 6, -7, 1, "following light");

  // Hidden or disabled, the model is not followed and GL keeps the last
  // eye-space position.
  m->SetPosition(50, 60, 70);
  m->visible = 0;
  glLoadIdentity();
  follower->Update();
  EXPECT_EQ(follower->position[0], 5);
  ExpectGLPosition(GL_LIGHT1, 15, 6, -7, 1, "hidden model");
  m->visible = 1;
  m->SetEnabled(0);
  follower->Update();
  EXPECT_EQ(follower->position[0], 5);
  // A light following a model that does not exist stays where it is.
  follower->followModel = 500;
  follower->Update();
  EXPECT_EQ(follower->position[0], 5);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

}  // namespace
