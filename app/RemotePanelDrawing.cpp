// The layouts are fixed, one per size, in points: the full panel has
// the preview, the buttons and the picture on the left and every setting on
// the right, the MIDI mapping below them; the mini panel keeps a smaller
// preview and the settings without labels; the smallest keeps the preview
// and its own few buttons. The bottom-right corner of each size is left to
// the skin. Points become the panel's pixels only where they reach the
// widgets, so the layouts read as designed at any scale; what the widgets
// give back (item rectangles, the recorded ones) is in pixels.
#include "app/RemotePanelDrawing.h"

#include <imgui.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "app/AppDelegate.h"
#include "app/DelegateActions.h"
#include "app/MenuBar.h"
#include "app/MidiMenu.h"
#include "app/RemoteControls.h"
#include "app/RemotePanel.h"
#include "app/Settings.h"
#include "platform/KeyCodes.h"
#include "platform/Panel.h"

namespace {

// A plain function pointer, so only lambdas without captures fit; being comparable lets Queue
// recognise an action it already holds.
typedef void (*Action)();

// Limits of one frame: an action or rectangle past them is dropped without a message.
constexpr int kMaxQueuedActions = 16;
constexpr int kMaxControlRects = 160;
constexpr int kControlNameSize = 32;

struct RecordedRect {
  char name[kControlNameSize];
  // -1 for the control as a whole, else the index of a segment or pop-up item.
  int item;
  ControlRect rect;
};

// What the widgets chose in the frame being drawn, run after it.
struct RemoteFrame {
  // Filled while drawing and emptied by RunRemotePanelActions; DrawRemotePanel resets only the
  // rectangles.
  Action queued[kMaxQueuedActions];
  int queuedCount;
  RecordedRect rects[kMaxControlRects];
  int rectCount;
};

RemoteFrame frame;
// DrawRemotePanel sets this before any widget is placed, since every Px result depends on it.
float scale = 1;  // the panel's pixels per point, for the frame being drawn

float Px(float points) { return points * scale; }

// In these title lists the position is the value: DrawSegments stores the index of the clicked
// title in the control, so reordering titles changes what the actions receive.
const char* const kFrameRates[] = {"Low", "Screen", "Overload"};
const char* const kInputs[] = {"Default", "Alternate"};
const char* const kMediaSources[] = {"Default", "Live", "Pictures"};
const char* const kMediaSpeeds[] = {"Low", "Medium", "High"};
const char* const kSceneModes[] = {"Random", "Manual", "Timer"};
const char* const kTransitions[] = {"None", "Flash", "Dark"};

// Holds an action back until the frame is finished, so that one which changes miniRemote or a
// hidden flag cannot alter the layout halfway through. An action already waiting is not added
// again, so it runs once per batch.
void Queue(Action action) {
  for (int i = 0; i < frame.queuedCount; i++)
    if (frame.queued[i] == action) return;
  if (frame.queuedCount < kMaxQueuedActions) frame.queued[frame.queuedCount++] = action;
}

void RecordRectAt(const char* name, int item, ImVec2 min, ImVec2 size) {
  if (frame.rectCount >= kMaxControlRects) return;
  RecordedRect& r = frame.rects[frame.rectCount++];
  // The name is copied, since some callers build theirs in a local buffer; it is cut at 31
  // characters.
  std::snprintf(r.name, sizeof r.name, "%s", name);
  r.item = item;
  r.rect = {min.x, min.y, size.x, size.y};
}

// Reads the rectangle of the last item submitted to ImGui, so it must come right after the widget
// it names, before another item is drawn.
void RecordRect(const char* name, int item) {
  ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  RecordRectAt(name, item, min, ImVec2(max.x - min.x, max.y - min.y));
}

// Takes points relative to the panel's window and sets the cursor in pixels; the next widget is
// drawn there.
void Place(float x, float y) { ImGui::SetCursorPos(ImVec2(Px(x), Px(y))); }

void Label(float x, float y, const char* text) {
  // Rows pass the same y to a label and its control; the 3 points lower the bare text towards the
  // text inside the control's frame.
  Place(x, y + 3);
  ImGui::TextUnformatted(text);
}

ImTextureID GetTextureId(const platform::PanelImage& image) { return (ImTextureID)(intptr_t)image.texture; }

// A row of buttons, the selected one lit, like a segmented control.
void DrawSegments(const char* name, SegmentedControl* control, const char* const* titles, int count, float x, float y,
                  float width, Action action) {
  const float gap = 2;
  // The gaps are taken off before dividing: three segments in 274 points are (274 - 4) / 3 = 90
  // wide, starting at 0, 92 and 184.
  float segment = (width - gap * (count - 1)) / count;
  // The control's name keeps equal titles apart: "Low" is both a frame rate and a media speed, and
  // ImGui would otherwise give both buttons the same ID.
  ImGui::PushID(name);
  ImGui::BeginDisabled(!control->enabled);
  for (int i = 0; i < count; i++) {
    Place(x + i * (segment + gap), y);
    // Remembered before the button is drawn, because a click changes control->selected and the
    // style colour pushed here must be popped by the same answer.
    bool selected = control->selected == i;
    if (selected) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
    ImGui::PushID(i);
    if (ImGui::Button(titles[i], ImVec2(Px(segment), 0))) {
      // The choice goes into the record first, as the action takes no argument but the records and
      // reads it after the frame.
      control->selected = i;
      Queue(action);
    }
    ImGui::PopID();
    if (selected) ImGui::PopStyleColor();
    RecordRect(name, i);
  }
  ImGui::EndDisabled();
  ImGui::PopID();
}

void DrawButton(const char* name, const char* title, const Button* button, float x, float y, float width,
                Action action) {
  // A null button stands for one without a record, such as "Size" or "Rescan": it is drawn enabled
  // and unlit. A hidden one returns before its rectangle is recorded, so FindRemoteControlRect
  // does not find it.
  if (button && button->hidden) return;
  Place(x, y);
  ImGui::BeginDisabled(button && !button->enabled);
  bool lit = button && button->state;
  if (lit) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
  // The ID includes the control's name, so the title can be changed or shared without two buttons
  // being confused.
  ImGui::PushID(name);
  if (ImGui::Button(title, ImVec2(Px(width), 0))) Queue(action);
  ImGui::PopID();
  if (lit) ImGui::PopStyleColor();
  ImGui::EndDisabled();
  RecordRect(name, -1);
}

// The enabled flag is passed apart from the record because the MIDI slider follows the MIDI
// controls' sensitivityEnabled, not its own flag. The action is queued in each frame that changes
// the value, so a drag takes effect while it is under way.
void DrawSlider(const char* name, Slider* slider, bool enabled, int low, int high, const char* format, float x,
                float y, float width, Action action) {
  Place(x, y);
  ImGui::BeginDisabled(!enabled);
  ImGui::SetNextItemWidth(Px(width));
  // Every slider has the same "##slider" label, which shows no text; the name pushed here is what
  // tells them apart.
  ImGui::PushID(name);
  // A value typed in (Ctrl+click) is held to the range too.
  if (ImGui::SliderInt("##slider", &slider->value, low, high, format, ImGuiSliderFlags_AlwaysClamp)) Queue(action);
  ImGui::PopID();
  ImGui::EndDisabled();
  RecordRect(name, -1);
}

// A pop-up menu of titles; choosing an item selects it and sends the action.
void DrawPopup(const char* name, const char (*titles)[kPopupTitleSize], int titleSize, int count, int* selected,
               bool enabled, float x, float y, float width, Action action) {
  Place(x, y);
  ImGui::BeginDisabled(!enabled);
  ImGui::SetNextItemWidth(Px(width));
  ImGui::PushID(name);
  // Titles are addressed as bytes with titleSize as the stride, so rows of another length work
  // too: with 16-byte rows, item 3 begins at byte 48. A selection of -1, or one past the count,
  // shows an empty button.
  const char* preview = *selected >= 0 && *selected < count ? (const char*)titles + (size_t)*selected * titleSize : "";
  // An open combo's last item is its pop-up, not the button: the button's
  // rectangle is taken from where it is drawn.
  ImVec2 at = ImGui::GetCursorScreenPos();
  // True only while the list is open, and EndCombo may be called only then.
  bool open = ImGui::BeginCombo("##popup", preview);
  RecordRectAt(name, -1, at, ImVec2(Px(width), ImGui::GetFrameHeight()));
  if (open) {
    for (int i = 0; i < count; i++) {
      // The index is part of the ID, so two items with the same title can still be chosen
      // separately.
      ImGui::PushID(i);
      // Position and width are taken before the item is drawn, because drawing it moves the cursor
      // on. Items are recorded only while the list is open.
      ImVec2 itemAt = ImGui::GetCursorScreenPos();
      float itemWidth = ImGui::GetContentRegionAvail().x;
      if (ImGui::Selectable((const char*)titles + (size_t)i * titleSize, *selected == i)) {
        *selected = i;
        Queue(action);
      }
      ImGui::PopID();
      RecordRectAt(name, i, itemAt, ImVec2(itemWidth, ImGui::GetTextLineHeight()));
    }
    ImGui::EndCombo();
  }
  ImGui::PopID();
  ImGui::EndDisabled();
}

void DrawMidiPopup(const char* name, MidiPopupMenu* menu, float x, float y, float width, Action action) {
  // The cast only satisfies the parameter's type. DrawPopup never indexes by that type's row
  // length; it steps by the kMidiMenuTitleSize passed beside it, and the two must stay together.
  DrawPopup(name, (const char(*)[kPopupTitleSize])menu->titles, kMidiMenuTitleSize, menu->count, &menu->selected,
            menu->enabled, x, y, width, action);
}

// The image centred in its box, over a dark frame that shows where the box
// is while it has no image. True when the box was clicked.
bool DrawImageBox(const char* name, const platform::PanelImage& image, bool enabled, float x, float y,
                  float widthPoints, float heightPoints) {
  Place(x, y);
  float width = Px(widthPoints), height = Px(heightPoints);
  ImGui::BeginDisabled(!enabled);
  // Lays out the box and catches the click; all that is seen is painted over it afterwards through
  // the draw list.
  bool clicked = ImGui::InvisibleButton(name, ImVec2(width, height));
  ImGui::EndDisabled();
  RecordRect(name, -1);
  ImDrawList* list = ImGui::GetWindowDrawList();
  // The draw list works in screen pixels, not in the window coordinates Place uses, so everything
  // below starts from the item's own corner.
  ImVec2 min = ImGui::GetItemRectMin();
  list->AddRectFilled(min, ImVec2(min.x + width, min.y + height), IM_COL32(0, 0, 0, 160));
  // Without a texture the size may be zero, so this test also guards the divisions below.
  if (image.texture) {
    // Pictures are scaled to the full size's boxes; the smaller sizes'
    // boxes show them smaller still.
    float shrink = std::fmin(1.0f, std::fmin(width / image.width, height / image.height));
    // The factor is at most 1, so small images are centred rather than enlarged. At scale 1 a
    // 320x240 preview in the mini panel's 176x132 box gets 0.55 and fills it; a 160x90 picture in
    // a 160x120 box keeps its size and starts 15 pixels down.
    float iw = image.width * shrink, ih = image.height * shrink;
    float ix = min.x + (width - iw) / 2, iy = min.y + (height - ih) / 2;
    list->AddImage(GetTextureId(image), ImVec2(ix, iy), ImVec2(ix + iw, iy + ih));
  }
  // Drawn last, so the outline stays visible over an image that fills the box.
  list->AddRect(min, ImVec2(min.x + width, min.y + height), IM_COL32(140, 150, 170, 200));
  return clicked;
}

void DrawPreview(float x, float y, float width, float height) {
  // The box is only for looking at: the click result is dropped.
  DrawImageBox("PreviewArea", remoteOutlets.PreviewArea, true, x, y, width, height);
  Place(x, y + height + 4);
  ImGui::TextUnformatted(remoteOutlets.PreviewName);
  RecordRect("PreviewName", -1);
}

// Turns a platform key code into the character shown in a menu's shortcut text. A code outside the
// table gives 0, and the caller then shows no shortcut.
char GetShortcutLetter(int keyCode) {
  using namespace platform;
  static const struct {
    int code;
    char letter;
  } letters[] = {{kKeyA, 'A'}, {kKeyB, 'B'}, {kKeyC, 'C'}, {kKeyD, 'D'}, {kKeyE, 'E'}, {kKeyF, 'F'}, {kKeyG, 'G'},
                 {kKeyH, 'H'}, {kKeyI, 'I'}, {kKeyJ, 'J'}, {kKeyK, 'K'}, {kKeyL, 'L'}, {kKeyM, 'M'}, {kKeyN, 'N'},
                 {kKeyO, 'O'}, {kKeyP, 'P'}, {kKeyQ, 'Q'}, {kKeyR, 'R'}, {kKeyS, 'S'}, {kKeyT, 'T'}, {kKeyU, 'U'},
                 {kKeyV, 'V'}, {kKeyW, 'W'}, {kKeyX, 'X'}, {kKeyY, 'Y'}, {kKeyZ, 'Z'}, {kKey0, '0'}, {kKey1, '1'},
                 {kKey2, '2'}, {kKey3, '3'}, {kKey4, '4'}, {kKey5, '5'}, {kKey6, '6'}, {kKey7, '7'}, {kKey8, '8'},
                 {kKey9, '9'}};
  for (const auto& l : letters)
    if (l.code == keyCode) return l.letter;
  return 0;
}

// The menu bar's table, menu by menu in the order they first appear, then
// the panel's own menu.
void DrawMenuBar() {
  // When this returns false EndMenuBar must not be called, hence the early return.
  if (!ImGui::BeginMenuBar()) return;
  for (int i = 0; i < menuBarItemCount; i++) {
    const char* menu = menuBarItems[i].menu;
    bool seen = false;
    // An item opens its menu only if no earlier item names the same one. With menus A, B, A the
    // first pass draws A with items 0 and 2, the second draws B, and the third is skipped.
    for (int j = 0; j < i && !seen; j++) seen = std::strcmp(menuBarItems[j].menu, menu) == 0;
    // The order matters: a menu already drawn must not be submitted again under the same name.
    // EndMenu belongs only to a BeginMenu that returned true.
    if (seen || !ImGui::BeginMenu(menu)) continue;
    for (int j = i; j < menuBarItemCount; j++) {
      const MenuItem& item = menuBarItems[j];
      if (std::strcmp(item.menu, menu) != 0) continue;
      char shortcut[8] = "";
      // "Ctrl+Q" with its terminator takes 7 of the 8 bytes. ImGui only displays this text; it
      // does not react to the keys.
      if (char letter = GetShortcutLetter(item.shortcutKey)) std::snprintf(shortcut, sizeof shortcut, "Ctrl+%c", letter);
      if (ImGui::MenuItem(item.title, shortcut, IsMenuItemChecked(item), IsMenuItemEnabled(item))) Queue(item.action);
    }
    ImGui::EndMenu();
  }
  if (ImGui::BeginMenu("Remote")) {
    // These entries are drawn at every size, so the skin can still be changed in the smallest one,
    // whose layout has no skin button.
    if (ImGui::MenuItem("Next Size")) Queue(MiniPlayer);
    if (ImGui::MenuItem("Next Skin")) Queue(SkinSelector);
    // OpenSkin returns a bool and so does not fit Action; the lambda drops the result.
    if (ImGui::MenuItem("Choose Skin...")) Queue([] { OpenSkin(); });
    ImGui::EndMenu();
  }
  ImGui::EndMenuBar();
}

// The settings' controls, at a column's x with the given widths; labels
// only where there is room for them.
struct SettingsColumn {
  float labelX;   // < 0: no labels
  float controlX;
  float width;
};

// The segmented controls, each with its label, titles and action.
struct SegmentRow {
  const char* label;
  const char* name;
  // A pointer to member, so the constant table can name a field without an instance;
  // DrawSegmentRow applies it to remoteControls.
  SegmentedControl RemoteControls::*control;
  const char* const* titles;
  int count;
  Action action;
};

// These values index kSegmentRows, so both must keep the same order; a row inserted in one alone
// would draw the wrong control.
enum SegmentRowIndex { kRateRow, kInputRow, kMediaRow, kMediaSpeedRow, kSceneModeRow, kTransitionRow };

const SegmentRow kSegmentRows[] = {
    {"Frame rate", "FPSSelector", &RemoteControls::FPSSelector, kFrameRates, 3, [] { SetFPS(&remoteControls); }},
    {"Audio input", "InputSelector", &RemoteControls::InputSelector, kInputs, 2, [] { SetInput(&remoteControls); }},
    {"Media", "MediaSource", &RemoteControls::MediaSource, kMediaSources, 3, [] { SetMedia(&remoteControls); }},
    {"Media speed", "MediaSpeed", &RemoteControls::MediaSpeed, kMediaSpeeds, 3,
     [] { SetMediaSpeed(&remoteControls); }},
    {"Theme change", "SceneMode", &RemoteControls::SceneMode, kSceneModes, 3, [] { SetSceneMode(&remoteControls); }},
    {"Transition", "Transition", &RemoteControls::Transition, kTransitions, 3,
     [] { SetTransition(&remoteControls); }},
};

void DrawSegmentRow(const SettingsColumn& c, float y, SegmentRowIndex index) {
  const SegmentRow& row = kSegmentRows[index];
  if (c.labelX >= 0) Label(c.labelX, y, row.label);
  DrawSegments(row.name, &(remoteControls.*row.control), row.titles, row.count, c.controlX, y, c.width, row.action);
}

void DrawSceneTimer(const SettingsColumn& c, float y) {
  if (c.labelX >= 0) Label(c.labelX, y, "Seconds");
  // PrepareRemote enables this pop-up only when the scene mode is 2, Timer.
  PopupButton& timer = remoteControls.SceneModeTimer;
  DrawPopup("SceneModeTimer", timer.titles, kPopupTitleSize, timer.count, &timer.selected, timer.enabled, c.controlX,
            y, c.width, [] { SceneTimer(&remoteControls); });
}

void DrawAudioSensitivity(const SettingsColumn& c, float y) {
  if (c.labelX >= 0) Label(c.labelX, y, "Audio level");
  Slider& s = remoteControls.AudioSensitivity;
  // The format puts the name inside the slider, which keeps it readable in the mini panel, where
  // there are no labels.
  DrawSlider("AudioSensitivity", &s, s.enabled, kAudioSensitivityLowest, kAudioSensitivityHighest, "Audio %d",
             c.controlX, y, c.width, [] { AudioSensLevel(&remoteControls); });
}

// Takes up three rows: the check box, the angle and the distance. Callers must leave that much
// room below y.
void DrawStereo(const SettingsColumn& c, float y, float rowHeight) {
  RemoteControls& rc = remoteControls;
  // The check box carries its own text, so it starts in the label column where there is one.
  Place(c.labelX >= 0 ? c.labelX : c.controlX, y);
  // ImGui edits a bool while the record holds an int, so a copy is edited and written back only on
  // a click.
  bool on = rc.SBSStereoCheck.state != 0;
  ImGui::BeginDisabled(!rc.SBSStereoCheck.enabled);
  if (ImGui::Checkbox("Side-by-side stereo", &on)) {
    rc.SBSStereoCheck.state = on ? 1 : 0;
    Queue([] { SBSEnabled(&remoteControls); });
  }
  ImGui::EndDisabled();
  RecordRect("SBSStereoCheck", -1);
  if (c.labelX >= 0) Label(c.labelX, y + rowHeight, "Eye angle");
  // The sliders count in tenths: 35 stands for an angle of 3.5, and PrepareRemote fills them with
  // the engine's values times 10.
  DrawSlider("SBSEyeAngle", &rc.SBSEyeAngle, rc.SBSEyeAngle.enabled, 0, kEyeSliderHighest, "Angle %d", c.controlX,
             y + rowHeight, c.width, [] { SBSEyeAngle(&remoteControls); });
  if (c.labelX >= 0) Label(c.labelX, y + 2 * rowHeight, "Eye distance");
  DrawSlider("SBSEyeSeparation", &rc.SBSEyeSeparation, rc.SBSEyeSeparation.enabled, 0, kEyeSliderHighest,
             "Distance %d", c.controlX, y + 2 * rowHeight, c.width, [] { SBSEyeSeparation(&remoteControls); });
}

// Draws six rows: the heading, the input, three control mappings and the level. In the full panel
// they start at y = 346, so the last one is at 346 + 5 * 28 = 486, inside the height of 600.
void DrawMidiControls(float labelX, float controlX, float width, float y, float rowHeight) {
  MidiControls& m = remoteControls.midi;
  ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(170, 200, 255, 255));
  Label(labelX, y, "MIDI");
  ImGui::PopStyleColor();
  y += rowHeight;
  Label(labelX, y, "Input");
  // The pop-up gives up 90 points for the 84-point button at the right edge and a gap of 6: of 274
  // points it takes 184, and "Rescan" starts at 190.
  DrawMidiPopup("MIDIInputMenu", &m.inputMenu, controlX, y, width - 90, [] { ChangeMIDIInput(&remoteControls.midi); });
  DrawButton("MIDIDeviceUpdater", "Rescan", nullptr, controlX + width - 84, y, 84,
             [] { UpdateMIDIMenu(&remoteControls.midi); });
  // An Action has no parameter to carry k, so each of the three rows needs functions of its own;
  // the arrays are indexed by the row.
  static const Action kindActions[3] = {[] { ChangeMIDIControlCodeMenu0(&remoteControls.midi); },
                                        [] { ChangeMIDIControlCodeMenu1(&remoteControls.midi); },
                                        [] { ChangeMIDIControlCodeMenu2(&remoteControls.midi); }};
  static const Action keyActions[3] = {[] { ChangeMIDIKeyValue0(&remoteControls.midi); },
                                       [] { ChangeMIDIKeyValue1(&remoteControls.midi); },
                                       [] { ChangeMIDIKeyValue2(&remoteControls.midi); }};
  for (int k = 0; k < 3; k++) {
    y += rowHeight;
    // Built anew for each row, which is fine because RecordRectAt copies the name and ImGui keeps
    // only a hash of it. The label counts from 1, the names from 0.
    char label[16], kindName[kControlNameSize], keyName[kControlNameSize];
    std::snprintf(label, sizeof label, "Control %d", k + 1);
    std::snprintf(kindName, sizeof kindName, "MIDIControlCodeMenu%d", k);
    std::snprintf(keyName, sizeof keyName, "MIDIKeyValue%d", k);
    Label(labelX, y, label);
    DrawMidiPopup(kindName, &m.controlCodeMenu[k], controlX, y, width - 90, kindActions[k]);
    Place(controlX + width - 84, y);
    ImGui::BeginDisabled(!m.keyValueField[k].enabled);
    ImGui::SetNextItemWidth(Px(84));
    ImGui::PushID(keyName);
    // A step of 0 leaves out the plus and minus buttons. The action is queued as soon as an edit
    // changes the value, without waiting for Enter.
    if (ImGui::InputInt("##key", &m.keyValueField[k].value, 0, 0)) Queue(keyActions[k]);
    ImGui::PopID();
    ImGui::EndDisabled();
    RecordRect(keyName, -1);
  }
  y += rowHeight;
  Label(labelX, y, "MIDI level");
  DrawSlider("MIDISensitivity", &remoteControls.MIDISensitivity, m.sensitivityEnabled, 0, kMidiSensitivityHighest,
             "MIDI %d", controlX, y, width, [] { MIDISensLevel(&remoteControls); });
}

// The buttons every size but the smallest has.
void DrawFullButtons(float x, float y, float width, float rowHeight) {
  RemoteControls& rc = remoteControls;
  // Three columns with two gaps of 4: a width of 320 gives buttons of 104, the last running from
  // 216 to 320.
  float w = (width - 8) / 3;
  DrawButton("Remote_Prev1", "Previous", &rc.Remote_Prev1, x, y, w, [] { PrevTheme(&remoteControls); });
  DrawButton("Remote_Next1", "Next", &rc.Remote_Next1, x + w + 4, y, w, [] { NextTheme(&remoteControls); });
  DrawButton("PausedButton", "Pause", &rc.PausedButton, x + 2 * (w + 4), y, w, [] { PausePlay(&remoteControls); });
  y += rowHeight;
  DrawButton("Remote_Menu1", "Menu", &rc.Remote_Menu1, x, y, w, [] { OnScreenMenu(&remoteControls); });
  DrawButton("Remote_Themes1", "Themes", &rc.Remote_Themes1, x + w + 4, y, w, ViewThemes);
  DrawButton("GoFullscreen", "Full Screen", &rc.GoFullscreen, x + 2 * (w + 4), y, w,
             [] { FullScreen(&remoteControls); });
}

void DrawFullSize() {
  const float row = 28;
  DrawPreview(12, 32, kPreviewWidth, kPreviewHeight);
  DrawFullButtons(12, 300, kPreviewWidth, row);
  float w = (kPreviewWidth - 8) / 3.0f;
  DrawButton("Remote_Skin1", "Next Skin", &remoteControls.Remote_Skin1, 12, 300 + 2 * row, w, SkinSelector);
  DrawButton("OpenSkin", "Skin...", nullptr, 12 + w + 4, 300 + 2 * row, w, [] { OpenSkin(); });
  DrawButton("MiniPlayer", "Size", nullptr, 12 + 2 * (w + 4), 300 + 2 * row, w, MiniPlayer);
  Label(12, 300 + 3 * row + 4, "Picture");
  Place(12 + kPictureWidth + 8, 300 + 3 * row + 4);
  ImGui::BeginDisabled(!remoteControls.OpenPictureButton.enabled);
  // The button and the picture box below send the same request, but record their rectangles under
  // different names, "OpenPictures" and "OpenPictureButton".
  if (ImGui::Button("Pictures...", ImVec2(Px(w), 0))) Queue([] { OpenPictures(&remoteControls); });
  ImGui::EndDisabled();
  RecordRect("OpenPictures", -1);
  if (DrawImageBox("OpenPictureButton", remoteOutlets.PictureImage, remoteControls.OpenPictureButton.enabled, 12,
                   300 + 4 * row + 4, kPictureWidth, kPictureHeight))
    Queue([] { OpenPictures(&remoteControls); });

  // Labels start at 352 and controls run from 470 to 744, inside the panel's 780 points.
  const SettingsColumn c = {352, 470, 274};
  float y = 32;
  for (SegmentRowIndex index : {kRateRow, kInputRow, kMediaRow, kMediaSpeedRow, kSceneModeRow}) {
    DrawSegmentRow(c, y, index);
    y += row;
  }
  DrawSceneTimer(c, y);
  // From here on y moves down inside the call, before the row is drawn: the timer is at 172, this
  // row at 200 and the audio level at 228.
  DrawSegmentRow(c, y += row, kTransitionRow);
  DrawAudioSensitivity(c, y += row);
  DrawStereo(c, y += row, row);
  // Steps over the three stereo rows, with 6 points more to set the MIDI block apart.
  y += 3 * row + 6;
  if (!remoteControls.midiHidden) DrawMidiControls(c.labelX, c.controlX, c.width, y, row);
}

void DrawMiniSize() {
  const float row = 24, pw = 176, ph = 132;
  DrawPreview(8, 28, pw, ph);
  RemoteControls& rc = remoteControls;
  float w = (pw - 8) / 3;
  DrawButton("Remote_Prev1", "<<", &rc.Remote_Prev1, 8, 188, w, [] { PrevTheme(&remoteControls); });
  DrawButton("Remote_Next1", ">>", &rc.Remote_Next1, 8 + w + 4, 188, w, [] { NextTheme(&remoteControls); });
  DrawButton("PausedButton", "Pause", &rc.PausedButton, 8 + 2 * (w + 4), 188, w, [] { PausePlay(&remoteControls); });
  const float bx = 196, bw = 90;
  DrawButton("Remote_Menu1", "Menu", &rc.Remote_Menu1, bx, 28, bw, [] { OnScreenMenu(&remoteControls); });
  DrawButton("Remote_Themes1", "Themes", &rc.Remote_Themes1, bx + (bw + 4), 28, bw, ViewThemes);
  DrawButton("GoFullscreen", "Full Screen", &rc.GoFullscreen, bx + 2 * (bw + 4), 28, bw,
             [] { FullScreen(&remoteControls); });
  DrawButton("Remote_Skin1", "Next Skin", &rc.Remote_Skin1, bx + 3 * (bw + 4), 28, bw, SkinSelector);
  // Fifth in the row, at 196 + 4 * 94 = 572; its 84 points end at 656, within the panel's 680.
  DrawButton("MiniPlayer", "Size", nullptr, bx + 4 * (bw + 4), 28, 84, MiniPlayer);
  // A labelX of -1 turns the labels off. The columns run from 196 to 428 and from 436 to 668.
  const SettingsColumn left = {-1, bx, 232}, right = {-1, bx + 240, 232};
  float y = 56;
  int n = 0;
  for (SegmentRowIndex index : {kRateRow, kInputRow, kMediaRow, kMediaSpeedRow, kSceneModeRow})
    DrawSegmentRow(left, y + row * n++, index);
  // The loop has left n at 5, so the timer takes the sixth row, at 56 + 5 * 24 = 176.
  DrawSceneTimer(left, y + row * n);
  DrawSegmentRow(right, y, kTransitionRow);
  DrawAudioSensitivity(right, y + row);
  DrawStereo(right, y + 2 * row, row);
}

void DrawSmallestSize() {
  const float pw = 176, ph = 132;
  DrawPreview(8, 28, pw, ph);
  RemoteControls& rc = remoteControls;
  const float bx = 192, bw = 80, row = 28;
  // This size has its own Previous and Next records, because ShowRemoteControlsForSize hides the
  // other pair here and this pair in the larger sizes.
  DrawButton("Remote_Prev2", "<<", &rc.Remote_Prev2, bx, 28, bw, [] { PrevTheme(&remoteControls); });
  DrawButton("Remote_Next2", ">>", &rc.Remote_Next2, bx, 28 + row, bw, [] { NextTheme(&remoteControls); });
  DrawButton("PausedButton", "Pause", &rc.PausedButton, bx, 28 + 2 * row, bw, [] { PausePlay(&remoteControls); });
  DrawButton("MiniPlayer", "Size", nullptr, bx, 28 + 3 * row, bw, MiniPlayer);
}

}  // namespace

// The panel calls this to draw a frame and RunRemotePanelActions after it. Widgets change only
// their records here; what those changes lead to waits in the queue.
void DrawRemotePanel(platform::Panel* panel, void*) {
  frame.rectCount = 0;
  scale = platform::GetPanelScale(panel);
  ImGuiIO& io = ImGui::GetIO();
  const platform::PanelImage& skinImage = remoteOutlets.SkinImage;
  // The skin goes on the background list, behind a window that draws no background of its own. It
  // keeps its pixel size, which UpdateSkin requests for the full panel, so the smaller sizes show
  // its top-left part.
  if (skinImage.texture)
    ImGui::GetBackgroundDrawList()->AddImage(GetTextureId(skinImage), ImVec2(0, 0),
                                             ImVec2((float)skinImage.width, (float)skinImage.height));
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(io.DisplaySize);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_MenuBar |
                                 ImGuiWindowFlags_NoScrollWithMouse;
  ImGui::Begin("Lumivex Remote", nullptr, flags);
  // Begin has already read both values, so they are popped at once and do not reach the pop-ups
  // and menus opened inside.
  ImGui::PopStyleVar(2);
  DrawMenuBar();
  switch (miniRemote) {
    case 1:
      DrawMiniSize();
      break;
    case 2:
      DrawSmallestSize();
      break;
    // Takes size 0 and any value out of range, so a bad miniRemote still gives a usable panel.
    default:
      DrawFullSize();
      break;
  }
  // ImGui requires End after Begin whatever Begin returned, which is why its result is not tested.
  ImGui::End();
}

void RunRemotePanelActions(platform::Panel*, void*) {
  // An action may queue nothing further: the batch is taken first.
  Action batch[kMaxQueuedActions];
  int count = frame.queuedCount;
  std::memcpy(batch, frame.queued, sizeof batch);
  // Emptied before the actions run, so anything queued meanwhile would be kept for the next batch
  // instead of being wiped. The copy takes all the slots, but only the first count are valid.
  frame.queuedCount = 0;
  for (int i = 0; i < count; i++) batch[i]();
}

// Looks through the rectangles of the latest drawn frame, in pixels, and gives the first match.
// False means the control was not drawn, for example because it is hidden or its pop-up is closed.
// rect may be null when only that answer is wanted.
bool FindRemoteControlRect(const char* name, int item, ControlRect* rect) {
  for (int i = 0; i < frame.rectCount; i++) {
    const RecordedRect& r = frame.rects[i];
    if (r.item != item || std::strcmp(r.name, name) != 0) continue;
    if (rect) *rect = r.rect;
    return true;
  }
  return false;
}
