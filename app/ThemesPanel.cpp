// The grid is laid out by hand, row by row, from the zoom: ImGui's own
// layout would wrap on the item width, but a drop needs to know which half
// of a cell the pointer is over, so each cell's rectangle is computed here.
// A plain press on a cell that is already selected waits for the release,
// so a multiple selection can be dragged without the press undoing it.
// Sizes are in points, made the panel's pixels where they reach the widgets.
#include "app/ThemesPanel.h"

#include <GL/gl.h>
#include <imgui.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/LumivexView.h"
#include "engine/Engine.h"
#include "engine/FilePaths.h"
#include "platform/Window.h"

ThemesOutlets themesOutlets;

namespace {

constexpr int kPanelWidth = 660, kPanelHeight = 520;
constexpr float kSpacingX = 12, kSpacingY = 10;
constexpr float kSmallestCell = 64, kLargestCell = 320;
constexpr float kTitleHeight = 18;
// The outline lies inside the cell, around the picture, so that no clip
// of the grid's edge can hide it.
constexpr float kOutline = 3;
const char kCellPayload[] = "LUMIVEX_THEME_CELL";

enum ActionKind { kActClick, kActRightClick, kActMove, kActAll, kActInvert, kActNone };

struct PanelAction {
  ActionKind kind;
  int position;
  int modifiers;
  int destination;
};

constexpr int kMaxActions = 8;

// What the widgets chose in the frame being drawn, and where the cells were.
struct ThemesFrame {
  PanelAction actions[kMaxActions];
  int actionCount;
  ControlRect cells[kThemeCount];
  bool cellDrawn[kThemeCount];
  int pressedSelected;  // a plain press on a selected cell, -1 none
  bool dragged;         // a drag began since the last press
};

ThemesFrame frame = {{}, 0, {}, {}, -1, false};
float scale = 1;  // the panel's pixels per point, for the frame being drawn

float Px(float points) { return points * scale; }

void Queue(ActionKind kind, int position = -1, int modifiers = 0, int destination = -1) {
  if (frame.actionCount < kMaxActions) frame.actions[frame.actionCount++] = {kind, position, modifiers, destination};
}

void OnCloseRequested(void*) { WindowShouldClose(themesPanel); }

// Keys work from here as from the animation.
void OnKeyDown(void*, int keyCode, int modifiers, bool repeat) {
  HandlePanelKeyDown(themesOutlets.panel, keyCode, modifiers, repeat);
}

int GetModifiers() {
  const ImGuiIO& io = ImGui::GetIO();
  return (io.KeyCtrl ? kBrowserToggle : 0) | (io.KeyShift ? kBrowserExtend : 0);
}

void LoadPreviewImages() {
  for (int t = 0; t < kThemeCount; t++) {
    // The cell of any position shows its theme's picture, so they are kept by theme.
    const char* path = nullptr;
    for (int p = 0; p < themeBrowser.itemCount; p++)
      if (GetItemTheme(themeBrowser.items[p]) == t) path = themeBrowser.items[p].path;
    if (!path || !FileExists(path)) continue;
    platform::Panel* panel = themesOutlets.panel;
    platform::LoadPanelImage(panel, path, platform::GetPanelPixels(panel, kBrowserPreviewWidth),
                             platform::GetPanelPixels(panel, kBrowserPreviewHeight), platform::kImageFit,
                             &themesOutlets.previews[t]);
  }
  themesOutlets.previewsLoaded = true;
}

void DrawButtons() {
  if (ImGui::Button("All")) Queue(kActAll);
  ImGui::SameLine();
  if (ImGui::Button("Invert")) Queue(kActInvert);
  ImGui::SameLine();
  if (ImGui::Button("None")) Queue(kActNone);
  ImGui::SameLine(0, Px(24));
  ImGui::SetNextItemWidth(Px(200));
  float zoom = themeBrowser.zoom;
  if (ImGui::SliderFloat("##zoom", &zoom, 0.0f, 1.0f, "Zoom %.2f")) SetBrowserZoom(&themeBrowser, zoom);
}

void DrawCellPicture(ImDrawList* list, int theme, ImVec2 min, float width, float height) {
  const platform::PanelImage& image = themesOutlets.previews[theme];
  if (!image.texture || image.width < 1 || image.height < 1) return;
  float s = width / image.width < height / image.height ? width / image.width : height / image.height;
  float w = image.width * s, h = image.height * s;
  ImVec2 at(min.x + (width - w) / 2, min.y + (height - h) / 2);
  list->AddImage((ImTextureID)(intptr_t)image.texture, at, ImVec2(at.x + w, at.y + h));
}

void DrawCellTitle(ImDrawList* list, const char* title, ImVec2 min, float width) {
  ImVec2 size = ImGui::CalcTextSize(title);
  float x = min.x + (width - size.x) / 2;
  if (x < min.x) x = min.x;
  ImVec4 clip(min.x, min.y, min.x + width, min.y + Px(kTitleHeight));
  list->AddText(nullptr, 0, ImVec2(x, min.y + Px(1)), IM_COL32(255, 255, 255, 255), title, nullptr, 0, &clip);
}

void HandleCellInput(int position, ImVec2 min, float width) {
  int modifiers = GetModifiers();
  if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) {
    frame.dragged = false;
    if (modifiers == 0 && themeBrowser.selected[position]) {
      frame.pressedSelected = position;
    } else {
      Queue(kActClick, position, modifiers);
    }
  }
  if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) Queue(kActRightClick, position);
  if (frame.pressedSelected == position && ImGui::IsMouseReleased(ImGuiMouseButton_Left)) {
    if (!frame.dragged && ImGui::IsItemHovered()) Queue(kActClick, position, 0);
    frame.pressedSelected = -1;
  }
  if (ImGui::BeginDragDropSource()) {
    frame.dragged = true;
    ImGui::SetDragDropPayload(kCellPayload, &position, sizeof position);
    ImGui::Text("%s", themeBrowser.items[position].uid);
    ImGui::EndDragDropSource();
  }
  if (ImGui::BeginDragDropTarget()) {
    if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(kCellPayload)) {
      int source = *(const int*)payload->Data;
      bool rightHalf = ImGui::GetMousePos().x > min.x + width / 2;
      Queue(kActMove, source, 0, position + (rightHalf ? 1 : 0));
    }
    ImGui::EndDragDropTarget();
  }
}

void DrawGrid() {
  // Without keyboard navigation nothing scrolls the grid but the user.
  ImGui::BeginChild("grid", ImVec2(0, 0), false, ImGuiWindowFlags_NoNav);
  // Whole pixels, so outlines and pictures fall on the same edges.
  float cellWidth = std::floor(Px(kSmallestCell + themeBrowser.zoom * (kLargestCell - kSmallestCell)));
  float pictureHeight = std::floor(cellWidth * 3 / 4);
  float cellHeight = pictureHeight + std::floor(Px(kTitleHeight));
  float spacingX = Px(kSpacingX), spacingY = Px(kSpacingY), outline = std::floor(Px(kOutline));
  float available = ImGui::GetContentRegionAvail().x;
  int columns = (int)((available + spacingX) / (cellWidth + spacingX));
  if (columns < 1) columns = 1;
  ImDrawList* list = ImGui::GetWindowDrawList();
  ImVec2 origin = ImGui::GetCursorScreenPos();
  origin = ImVec2(std::floor(origin.x), std::floor(origin.y));
  for (int p = 0; p < themeBrowser.itemCount; p++) {
    int row = p / columns, column = p % columns;
    ImVec2 min(std::floor(origin.x + column * (cellWidth + spacingX)),
               std::floor(origin.y + row * (cellHeight + spacingY)));
    ImGui::SetCursorScreenPos(min);
    ImGui::PushID(p);
    ImGui::InvisibleButton("cell", ImVec2(cellWidth, cellHeight),
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    bool visible = ImGui::IsItemVisible();
    frame.cellDrawn[p] = visible;
    frame.cells[p] = {min.x, min.y, cellWidth, cellHeight};
    HandleCellInput(p, min, cellWidth);
    ImGui::PopID();
    if (!visible) continue;
    int theme = GetItemTheme(themeBrowser.items[p]);
    if (IsThemeIndex(theme))
      DrawCellPicture(list, theme, ImVec2(min.x + outline, min.y + outline), cellWidth - 2 * outline,
                      pictureHeight - outline);
    DrawCellTitle(list, themeBrowser.items[p].uid, ImVec2(min.x, min.y + pictureHeight), cellWidth);
    ImVec2 max(min.x + cellWidth, min.y + cellHeight);
    if (themeBrowser.selected[p]) {
      list->AddRect(min, max, IM_COL32(255, 255, 0, 255), 0, 0, Px(2));
    } else {
      list->AddRect(min, max, IM_COL32(90, 90, 90, 255));
    }
  }
  ImGui::EndChild();
}

void DrawThemesPanel(platform::Panel* panel, void*) {
  scale = platform::GetPanelScale(panel);
  // Errors of the frame before, rendered after this function last returned.
  GLenum error = glGetError();
  if (error != GL_NO_ERROR) themesOutlets.lastGlError = error;
  while (glGetError() != GL_NO_ERROR) {
  }
  std::memset(frame.cellDrawn, 0, sizeof frame.cellDrawn);
  ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(io.DisplaySize);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0.45f));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                 ImGuiWindowFlags_NoNav;
  ImGui::Begin("Themes", nullptr, flags);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(2);
  DrawButtons();
  DrawGrid();
  ImGui::End();
}

// The cells a drag carries: the whole selection when it starts on a
// selected cell, else that cell alone. With every theme enabled, as most
// users keep them, the whole grid is selected and moving all of it would
// change nothing, so the cell then goes alone.
int GetDraggedPositions(int source, int* positions) {
  int count = 0;
  for (int p = 0; p < themeBrowser.itemCount; p++)
    if (themeBrowser.selected[p]) positions[count++] = p;
  if (!themeBrowser.selected[source] || count == themeBrowser.itemCount) {
    positions[0] = source;
    return 1;
  }
  return count;
}

void RunThemesPanelActions(platform::Panel*, void*) {
  if (!themesOutlets.previewsLoaded) LoadPreviewImages();
  PanelAction batch[kMaxActions];
  int count = frame.actionCount;
  std::memcpy(batch, frame.actions, sizeof batch);
  frame.actionCount = 0;
  for (int i = 0; i < count; i++) {
    const PanelAction& a = batch[i];
    switch (a.kind) {
      case kActClick:
        ClickItem(&themeBrowser, a.position, a.modifiers);
        break;
      case kActRightClick:
        RightClickItem(&themeBrowser, a.position);
        break;
      case kActMove: {
        int positions[kThemeCount];
        int n = GetDraggedPositions(a.position, positions);
        MoveItems(&themeBrowser, positions, n, a.destination);
        break;
      }
      case kActAll:
        SelectAllThemes(&themeBrowser);
        break;
      case kActInvert:
        InvertThemes(&themeBrowser);
        break;
      case kActNone:
        SelectNoThemes(&themeBrowser);
        break;
    }
  }
}

}  // namespace

bool CreateThemesPanel() {
  if (themesOutlets.panel) return true;
  platform::PanelSpec spec;
  spec.window.title = "Themes";
  spec.window.width = kPanelWidth;
  spec.window.height = kPanelHeight;
  spec.draw = DrawThemesPanel;
  spec.afterFrame = RunThemesPanelActions;
  platform::Panel* panel = platform::CreatePanel(spec);
  if (!panel) return false;
  themesOutlets.panel = panel;
  themesOutlets.previewsLoaded = false;
  themesOutlets.lastGlError = 0;
  themesPanel = platform::GetPanelWindow(panel);
  platform::WindowCallbacks callbacks;
  callbacks.closeRequested = OnCloseRequested;
  callbacks.keyDown = OnKeyDown;
  platform::SetWindowCallbacks(themesPanel, callbacks);
  LoadPreviews(&themeBrowser, engine ? engine->resourceFolder : "");
  return true;
}

void DestroyThemesPanel() {
  platform::Panel* panel = themesOutlets.panel;
  if (!panel) return;
  for (platform::PanelImage& image : themesOutlets.previews) platform::ClearPanelImage(panel, &image);
  platform::DestroyPanel(panel);
  themesOutlets.panel = nullptr;
  themesOutlets.previewsLoaded = false;
  themesPanel = nullptr;
  frame.actionCount = 0;
  frame.pressedSelected = -1;
}

bool FindThemeCellRect(int position, ControlRect* rect) {
  if (position < 0 || position >= kThemeCount || !frame.cellDrawn[position]) return false;
  if (rect) *rect = frame.cells[position];
  return true;
}
