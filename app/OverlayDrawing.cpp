// Drawing the overlay: the message box or the on-screen menu, over the
// finished scene, in a 2-D frame with y down (0 at the top, H at the bottom).
// Both slide up into place from below the picture; their timed steps (menu
// slide, message scroll and fade) follow the engine clock, at most one step
// every 20 ms, while the message's slide-in follows the frames.
#include <GL/gl.h>

#include <cstdio>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/OnScreenMenu.h"
#include "app/Settings.h"
#include "app/ThemeRegistry.h"
#include "engine/Engine.h"

namespace {

void Begin2D(Engine* e, int width, int height) {
  e->Enter2DLayer(width, height);
  glEnable(GL_BLEND);
}

// Leaves additive blending and texturing on, as the frame's end expects.
void End2D(Engine* e) {
  e->Leave2DLayer();
  glEnable(GL_TEXTURE_2D);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
}

void DrawQuad(float x0, float y0, float x1, float y1) {
  glBegin(GL_QUADS);
  glVertex2f(x0, y0);
  glVertex2f(x1, y0);
  glVertex2f(x1, y1);
  glVertex2f(x0, y1);
  glEnd();
}

bool IsStepDue(const Engine* e) { return e->nowMs > overlayNextStep + 10; }

void DrawMessageLines(Engine* e, int height, float scale) {
  e->DrawText(messageTitle, 10, height - 77, 0, scale, scale, 1, 1, 1, messageAlpha);
  e->DrawText(messageText, 200 - messageScroll, height - 46, 0, scale, scale, 0.6f, 0.6f, 0.6f,
              messageAlpha - 0.2f);
}

void DrawMessageBox(Engine* e, int width, int height, int16_t halfWidth, float scale) {
  Begin2D(e, width, height);
  glDisable(GL_TEXTURE_2D);
  if (desktopMode) glTranslatef(0, -50, 0);
  if (overlaySlide < 100) {
    overlaySlide += 2;
    glTranslatef(0, 100 - overlaySlide, 0);
  }

  // The band spans the whole window, in side-by-side stereo too, where the
  // current viewport is one eye's.
  glPushAttrib(GL_VIEWPORT_BIT);
  glViewport(0, 0, 2 * width, height);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(0, 0, 0, 0.5f * messageAlpha);
  DrawQuad(0, height - 80, width, height - 7);
  glPopAttrib();

  glEnable(GL_TEXTURE_2D);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  if (e->useSBS) {
    glViewport(halfWidth, 0, halfWidth, height);
    DrawMessageLines(e, height, scale);
    glViewport(0, 0, halfWidth, height);
  }
  DrawMessageLines(e, height, scale);
  End2D(e);

  if (IsStepDue(e)) {
    messageScroll += 5;
    if (messageScroll >= 7.0f * std::strlen(messageText) + 200) {
      messageAlpha -= 0.0075f;
      if (messageAlpha <= 0) {
        messageAlpha = 0;
        overlaySlide = 0;
      }
    }
    overlayNextStep = e->nowMs + 10;
  }
}

void DrawMenu(Engine* e, int width, int height, int16_t halfWidth, float scale) {
  Begin2D(e, width, height);
  if (overlaySlide < 200) {
    glTranslatef(0, 200 - overlaySlide, 0);
    if (IsStepDue(e)) {
      overlaySlide += 10;
      overlayNextStep = e->nowMs + 10;
    }
  }

  int top = height - 180;
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
  glColor4f(0, 0, 0, 0.6f);
  DrawQuad(0, top - 5, width, top + 240);
  glEnable(GL_TEXTURE_2D);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);

  int x0 = halfWidth - 370;
  for (int i = 0; i < kMenuRowCount; i++) {
    const MenuRow& row = onScreenMenu[i];
    int y = top + 25 * i;
    bool selectedRow = i == menuRow;
    if (selectedRow)
      e->DrawText(row.title, x0, y, 0, scale, scale, 1, 1, 0, 1);
    else
      e->DrawText(row.title, x0, y, 0, scale, scale, 1, 1, 1, 0.4f);
    for (int j = 0; j < row.count; j++) {
      float x = x0 + 250 + 180 * j;
      if (j == row.current && selectedRow)
        e->DrawText(row.choice[j], x, y, 0, scale, scale, 1, 1, 0, 1);
      else if (j == row.current)
        e->DrawText(row.choice[j], x, y, 0, scale, scale, 1, 1, 1, 1);
      else
        e->DrawText(row.choice[j], x, y, 0, scale, scale, 1, 1, 1, 0.4f);
    }
  }

  char name[32];
  int theme = GetCurrentThemeName(name);
  if (theme >= 0) {
    char status[96];
    std::snprintf(status, sizeof status, "Current theme #%d \"%s\" @ %dFPS", theme, name, e->fps);
    float statusScale = charset == 0 ? 0.3f : 0.4f;
    e->DrawText(status, x0, top + 155, 0, statusScale, statusScale, 0.2f, 0.8f, 0.4f, 1);
  }
  End2D(e);
}

}  // namespace

void DrawOverlay(Engine* e) {
  int width = e->viewportWidth;
  int height = e->viewportHeight;
  int16_t halfWidth = (int16_t)((int16_t)width / 2);
  float scale = charset == 1 || charset == 2 ? 0.6f : 0.4f;

  if (messageAlpha != 0 && !menuVisible) {
    DrawMessageBox(e, width, height, halfWidth, scale);
    return;
  }
  messageAlpha = 0;
  messageScroll = 0;
  if (desktopMode) menuVisible = 0;
  if (!menuVisible) {
    overlayNextStep = 0;
    overlaySlide = 0;
    return;
  }
  DrawMenu(e, width, height, halfWidth, scale);
}
