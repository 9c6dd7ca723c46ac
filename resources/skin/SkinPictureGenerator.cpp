// Draws the skin pictures of the client: flat, clean pictures in the sizes the
// windows expect, written under the names the windows load them by.
//
// Usage: SkinPictureGenerator <picture folder>
//
// To add a picture, add one line to kPictures below; a button drawn in several
// states (normal, hot, pressed), one line to kButtonSets.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "SkinSymbols.h"

namespace {

enum class Look {
    Flat,        // one colour
    Bar,         // vertical gradient from the first colour to the second
    Button,      // rounded button face with a gradient on the window face
    Close,       // a cross on a title-bar gradient
    MessageBox,  // rounded box with a caption band, transparent corners
    Tick,        // a check mark in the first colour on white
    Pin,         // a map pin in the first colour, transparent around it
    ArrowLeft,   // scroll-bar arrow buttons: a triangle in the second colour
    ArrowRight,  //   on a button face of the first colour
    ArrowUp,
    ArrowDown,
    // 16 x 16 tree pictures on the tree's face colour (their mask colour).
    TreeArea,       // a folder
    TreeDevice,     // an encoder box with a status light in the second colour
    TreeCamera,     // a camera body
    TreeInput,      // an arrow into a contact
    TreeOutput,     // an arrow out of a bell
    TreeDisplay,    // a monitor
    TreeDomain,     // a globe
    TreeFavourite,  // a shield with a star
    Toast,          // the notice window: rounded face, caption band, transparent corners
    // Play-cell tool buttons: a glyph in the second colour on the tool strip's colour (first).
    ToolCamera,  // recording: a film camera
    ToolPhoto,   // snapshot: a still camera
    ToolTalk,    // talk: a microphone
    ToolZoom,    // digital zoom: a magnifier
    // PTZ pad and lens buttons: a glyph in the second colour on a button face of the first.
    ArrowUpLeft,  // the pad's corners: a triangle pointing that way
    ArrowUpRight,
    ArrowDownLeft,
    ArrowDownRight,
    PtzAuto,   // automatic scan: a circling arrow
    PtzLight,  // light: a bulb
    PtzWiper,  // wiper: a blade over its sweep
    PtzPlus,   // iris open, zoom in, focus far
    PtzMinus,  // iris close, zoom out, focus near
};

struct Picture {
    std::string name;  // below the picture folder, "\\" or "/" separated
    int width;
    int height;
    Look look;
    QRgb first;
    QRgb second;
};

struct Colours {
    QRgb first;
    QRgb second;
};

// One state of a button drawn in several: the mark its name carries and its colours.
struct ButtonState {
    const char* mark;
    Colours colours;
};

// A button drawn once per state, all states alike but for their colours.
struct ButtonSet {
    const char* name;  // "%s" stands for the state's mark
    int width;
    int height;
    Look look;
    const std::vector<ButtonState>& states;
};

constexpr QRgb kFace = qRgb(235, 236, 237);
constexpr QRgb kTreeFace = qRgb(233, 232, 232);
constexpr QRgb kOnline = qRgb(40, 150, 60);
constexpr QRgb kOffline = qRgb(150, 150, 150);
constexpr QRgb kTitleTop = qRgb(62, 88, 128);
constexpr QRgb kTitleBottom = qRgb(36, 56, 90);

// The states of the button sets: normal, hot ("sel") and pressed faces.
constexpr Colours kDarkFace{qRgb(72, 84, 100), qRgb(44, 52, 64)};
constexpr Colours kGreyFace{qRgb(120, 124, 130), qRgb(84, 88, 94)};
constexpr Colours kBlueFace{qRgb(96, 136, 200), qRgb(54, 90, 160)};
constexpr Colours kBrightBlueFace{qRgb(126, 176, 240), qRgb(72, 122, 212)};
constexpr Colours kArrowFace{qRgb(188, 196, 210), qRgb(60, 72, 96)};
constexpr Colours kThumbFace{qRgb(210, 214, 222), qRgb(150, 156, 170)};
constexpr Colours kHotThumbFace{qRgb(150, 172, 210), qRgb(104, 130, 180)};
const std::vector<ButtonState> kBarButtons = {{"", kDarkFace}, {"sel_", kBlueFace}, {"press_", kBrightBlueFace}};
const std::vector<ButtonState> kBarButtonPairs = {{"", kDarkFace}, {"sel_", kBlueFace}};
const std::vector<ButtonState> kGreyTabs = {{"", kGreyFace}, {"sel_", kBlueFace}, {"press_", kBrightBlueFace}};
const std::vector<ButtonState> kGreyButtons = {{"", kGreyFace}, {"sel_", kBlueFace}};
const std::vector<ButtonState> kBlueButtons = {{"", kBlueFace}, {"sel_", kBrightBlueFace}};
const std::vector<ButtonState> kPadButtons = {{"", {qRgb(150, 160, 176), qRgb(60, 72, 96)}},
                                              {"sel_", {qRgb(126, 176, 240), qRgb(54, 90, 160)}}};
const std::vector<ButtonState> kToolButtons = {{"", {qRgb(44, 47, 53), qRgb(200, 204, 210)}},
                                               {"sel_", {qRgb(72, 110, 170), qRgb(255, 255, 255)}}};
const std::vector<ButtonState> kLightGlyphs = {{"", {qRgb(120, 124, 130), qRgb(230, 232, 236)}},
                                               {"sel_", {qRgb(96, 136, 200), qRgb(255, 255, 255)}}};
const std::vector<ButtonState> kTitleButtons = {{"", {qRgb(72, 100, 144), qRgb(230, 232, 236)}},
                                                {"sel_", {qRgb(110, 150, 210), qRgb(255, 255, 255)}}};
const std::vector<ButtonState> kMapButtons = {{"", kArrowFace}, {"_sel", {qRgb(150, 172, 210), qRgb(30, 40, 60)}}};
const std::vector<ButtonState> kDropArrows = {{"", kArrowFace}, {"sel_", {qRgb(214, 220, 232), qRgb(30, 40, 60)}}};
const std::vector<ButtonState> kThumbs = {{"", kThumbFace}, {"sel_", kHotThumbFace}};

// clang-format off
const Picture kPictures[] = {
    // Live view: splitter and bottom bar.
    {"realtime/cu_splite_right.jpg",            8, 64, Look::ArrowRight, qRgb(188, 196, 210), qRgb(60, 72, 96)},
    {"realtime/cu_splite_right_left.jpg",       8, 64, Look::ArrowLeft,  qRgb(188, 196, 210), qRgb(60, 72, 96)},
    {"realtime/cu_bottom_bar.jpg",             16, 36, Look::Bar,    qRgb(92, 104, 122), qRgb(52, 60, 74)},
    // The centre mark.
    {"custom/center.png", 32, 32, Look::Pin, qRgb(0, 200, 0), 0},
    // Dialog and sheet skin.
    {"realtime/cu_property_title.jpg",         16, 26, Look::Bar,    kTitleTop, kTitleBottom},
    {"realtime/cu_property_border_left.jpg",    4, 16, Look::Flat,   qRgb(48, 72, 108), 0},
    {"realtime/cu_property_border_right.jpg",   4, 16, Look::Flat,   qRgb(48, 72, 108), 0},
    {"realtime/cu_property_border_bottom.jpg", 16,  4, Look::Flat,   qRgb(48, 72, 108), 0},
    {"realtime/cu_page_title.jpg",             16, 22, Look::Bar,    qRgb(128, 164, 222), qRgb(86, 124, 194)},
    {"realtime/cu_title_close.jpg",            22, 20, Look::Close,  qRgb(210, 214, 222), 0},
    {"realtime/cu_sel_title_close.jpg",        22, 20, Look::Close,  qRgb(255, 255, 255), qRgb(200, 64, 60)},
    // Small buttons and combo-box arrows of the PTZ and tour dialogs.
    {"realtime/cu_ptz_btn.jpg",                30, 24, Look::Button, qRgb(210, 214, 222), qRgb(170, 176, 188)},
    {"realtime/cu_sel_ptz_btn.jpg",            30, 24, Look::Button, qRgb(236, 238, 242), qRgb(196, 202, 214)},
    {"realtime/cu_ptz_combobox.jpg",           18, 20, Look::ArrowDown, qRgb(188, 196, 210), qRgb(60, 72, 96)},
    {"realtime/cu_sel_ptz_combobox.jpg",       18, 20, Look::ArrowDown, qRgb(150, 172, 210), qRgb(40, 52, 80)},
    // Message box.
    {"history/cu_message_box.png",            380, 180, Look::MessageBox, kTitleTop, kTitleBottom},
    // Report list: check tick and go-map icons.
    {"history/cu_lt_tick.jpg",                 10, 10, Look::Tick,   qRgb(0, 128, 0), 0},
    {"history/cu_gomap.png",                   14, 14, Look::Pin,    qRgb(214, 52, 40), 0},
    {"history/cu_gomap_gray.png",              14, 14, Look::Pin,    qRgb(150, 150, 150), 0},
    // Picture scroll bars of the report list.
    {"realtime/cu_hscroll_channel.png",        16, 14, Look::Bar,        qRgb(214, 217, 222), qRgb(236, 238, 241)},
    {"realtime/cu_hscroll_left.png",           16, 14, Look::ArrowLeft,  qRgb(188, 196, 210), qRgb(60, 72, 96)},
    {"realtime/cu_hscroll_thumb.png",          28, 14, Look::Button,     qRgb(150, 172, 210), qRgb(104, 130, 180)},
    {"realtime/cu_hscroll_right.png",          16, 14, Look::ArrowRight, qRgb(188, 196, 210), qRgb(60, 72, 96)},
    {"realtime/cu_vscroll_channel.png",        14, 16, Look::Flat,       qRgb(224, 227, 232), 0},
    {"realtime/cu_vscroll_up.png",             14, 16, Look::ArrowUp,    qRgb(188, 196, 210), qRgb(60, 72, 96)},
    {"realtime/cu_vscroll_thumb.png",          14, 28, Look::Button,     qRgb(150, 172, 210), qRgb(104, 130, 180)},
    // The picture sliders of the picture parameter dialog and the image page, the colour buttons.
    {"realtime/cu_slider_bk.jpg",              170, 12, Look::Bar,       qRgb(150, 150, 150), qRgb(90, 90, 90)},
    {"realtime/cu_slider_bk.png",              90, 12, Look::Bar,        qRgb(200, 200, 200), qRgb(150, 150, 150)},
    {"realtime/cu_map_thmub.png",              10, 16, Look::Button,     qRgb(210, 214, 222), qRgb(150, 156, 170)},
    {"realtime/cu_map_thmub_sel.png",          10, 16, Look::Button,     qRgb(150, 172, 210), qRgb(104, 130, 180)},
    {"realtime/cu_page_color.jpg",             24, 20, Look::Button,     qRgb(96, 136, 200), qRgb(54, 90, 160)},
    {"realtime/cu_sel_page_color.jpg",         24, 20, Look::Button,     qRgb(120, 160, 220), qRgb(70, 110, 180)},
    {"realtime/cu_vscroll_down.png",           14, 16, Look::ArrowDown,  qRgb(188, 196, 210), qRgb(60, 72, 96)},
    // Organisation tree and favourites: the frame around the trees.
    {"realtime/cu_tree_left_border.jpg",        3, 16, Look::Flat,   qRgb(100, 100, 100), 0},
    {"realtime/cu_tree_right.jpg",              3, 16, Look::Flat,   qRgb(100, 100, 100), 0},
    {"realtime/cu_tree_top.jpg",               16,  3, Look::Flat,   qRgb(100, 100, 100), 0},
    {"realtime/cu_tree_bottom.jpg",            16,  3, Look::Flat,   qRgb(100, 100, 100), 0},
    {"realtime/cu_tree_reg.jpg",               16, 16, Look::TreeArea,     qRgb(222, 170, 60), qRgb(160, 112, 30)},
    {"realtime/cu_tree_dev.jpg",               16, 16, Look::TreeDevice,   qRgb(70, 96, 140), kOnline},
    {"realtime/cu_tree_dev_off.jpg",           16, 16, Look::TreeDevice,   qRgb(130, 130, 130), kOffline},
    // Talk manager: a device idle, heard, unable to talk, heard and heard back.
    {"realtime/cu_dev_talk_off.jpg", 16, 16, Look::TreeDevice, qRgb(70, 96, 140), kOffline},
    {"realtime/cu_dev_talk.jpg", 16, 16, Look::TreeDevice, qRgb(70, 96, 140), kOnline},
    {"realtime/cu_dev_ban_talk.jpg", 16, 16, Look::TreeDevice, qRgb(130, 130, 130), qRgb(200, 60, 50)},
    {"realtime/cu_dev_talk_ptp.jpg", 16, 16, Look::TreeDevice, qRgb(70, 96, 140), qRgb(240, 200, 40)},
    {"realtime/cu_tree_POS.jpg",               16, 16, Look::TreeCamera,   qRgb(52, 84, 140), qRgb(200, 220, 250)},
    {"realtime/cu_tree_input.jpg",             16, 16, Look::TreeInput,    qRgb(200, 120, 30), 0},
    {"realtime/cu_tree_output.jpg",            16, 16, Look::TreeOutput,   qRgb(200, 60, 50), 0},
    {"realtime/cu_tree_show_chan.jpg",         16, 16, Look::TreeDisplay,  qRgb(60, 70, 90), qRgb(120, 180, 240)},
    {"realtime/cu_tree_domain.jpg",            16, 16, Look::TreeDomain,   qRgb(40, 120, 200), kOnline},
    {"realtime/cu_tree_domain_off.jpg",        16, 16, Look::TreeDomain,   kOffline, kOffline},
    // Device status: a device on and off line in the device list.
    {"realtime/cu_dev_online.jpg",             32, 32, Look::TreeDevice,   qRgb(70, 96, 140), kOnline},
    {"realtime/cu_dev_offline.jpg",            32, 32, Look::TreeDevice,   qRgb(130, 130, 130), qRgb(200, 60, 50)},
    {"realtime/cu_has_map_defence.jpg",        16, 16, Look::TreeFavourite, qRgb(52, 96, 170), qRgb(250, 210, 60)},
    // E-map tree: an area without maps, a map.
    {"realtime/cu_no_defence.jpg",             16, 16, Look::TreeFavourite, qRgb(130, 130, 130), qRgb(200, 200, 200)},
    {"realtime/cu_emap.jpg",                   16, 16, Look::TreeArea,     qRgb(90, 170, 90), qRgb(40, 120, 60)},
    // Notice window.
    {"realtime/cu_message_wnd.png",           300, 200, Look::Toast,     kTitleTop, kTitleBottom},
    // Client shell: login dialog, main frame, host view (the logo as tall as
    // the tab row, room for two lines of figures).
    {"realtime/cu_login_bk_neutral.jpg",      548, 421, Look::Bar,    qRgb(44, 70, 112), qRgb(18, 30, 52)},
    {"realtime/cu_login_bk_neutral_en.jpg",   548, 421, Look::Bar,    qRgb(44, 70, 112), qRgb(18, 30, 52)},
    {"realtime/cu_exit.jpg",                   52, 23, Look::Button, qRgb(236, 238, 241), qRgb(200, 204, 210)},
    {"realtime/cu_sel_exit.jpg",               52, 23, Look::Button, qRgb(255, 255, 255), qRgb(220, 224, 230)},
    {"realtime/cu_title_left.jpg",              4, 26, Look::Flat,   qRgb(48, 72, 108), 0},
    {"realtime/cu_title_mid.jpg",              16, 26, Look::Bar,    kTitleTop, kTitleBottom},
    {"realtime/cu_title_right.jpg",             4, 26, Look::Flat,   qRgb(48, 72, 108), 0},
    {"realtime/cu_title_ico_neutral.jpg",      16, 20, Look::Pin,    qRgb(110, 220, 11), 0},
    {"realtime/cu_frame_border_left.jpg",       4, 16, Look::Flat,   qRgb(48, 72, 108), 0},
    {"realtime/cu_frame_border_right.jpg",      4, 16, Look::Flat,   qRgb(48, 72, 108), 0},
    {"realtime/cu_frame_border_bottom.jpg",    16,  4, Look::Flat,   qRgb(48, 72, 108), 0},
    {"realtime/cu_logo_neutral.jpg",          260, 40, Look::Bar,    qRgb(40, 44, 50), qRgb(20, 22, 26)},
    {"realtime/cu_sel_logo_neutral.jpg",      260, 40, Look::Bar,    qRgb(140, 40, 36), qRgb(90, 20, 18)},
    {"realtime/cu_lock_open.jpg",              18, 18, Look::Button, qRgb(120, 200, 90), qRgb(60, 140, 40)},
    {"realtime/cu_lock_close.jpg",             18, 18, Look::Button, qRgb(230, 110, 90), qRgb(170, 50, 40)},
    {"realtime/cu_user_bk.jpg",               206, 18, Look::Bar,    qRgb(70, 74, 80), qRgb(50, 52, 58)},
    {"custom/cu_keyboard_normal.jpg",          24, 18, Look::Button, qRgb(96, 136, 200), qRgb(54, 90, 160)},
    {"custom/cu_keyboard_sel.jpg",             24, 18, Look::Button, qRgb(126, 176, 240), qRgb(72, 122, 212)},
    {"custom/cu_keyboard_hit.jpg",             24, 18, Look::Button, qRgb(240, 180, 60), qRgb(200, 130, 30)},
    // Play cells: the tool strip under the video.
    {"realtime/cu_palytool_bk.jpg",            16, 24, Look::Bar,        qRgb(58, 62, 70), qRgb(30, 32, 36)},
    // Playback cells: tool buttons, the position slider, the bar's list buttons.
    {"history/cu_his_pause.jpg",               20, 16, Look::Button,     qRgb(200, 204, 210), qRgb(120, 124, 130)},
    {"history/cu_his_sel_pause.jpg",           20, 16, Look::Button,     qRgb(150, 172, 210), qRgb(104, 130, 180)},
    {"history/cu_his_stop.jpg",                20, 16, Look::Flat,       qRgb(170, 60, 50), 0},
    {"history/cu_his_sel_stop.jpg",            20, 16, Look::Flat,       qRgb(220, 80, 60), 0},
    {"history/slider_bk.jpg",                 120, 6, Look::Bar,         qRgb(60, 64, 72), qRgb(90, 96, 108)},
    {"history/slider_cache_bar.jpg",          120, 6, Look::Bar,         qRgb(96, 136, 200), qRgb(54, 90, 160)},
    // TV wall: navigation, title box, pane buttons and tabs, tree pictures, screen frames.
    {"realtime/cu_wall_txtbk_left.jpg",         6, 22, Look::Bar,        qRgb(40, 48, 60), qRgb(24, 30, 40)},
    {"realtime/cu_wall_txtbk_center.jpg",      16, 22, Look::Bar,        qRgb(40, 48, 60), qRgb(24, 30, 40)},
    {"realtime/cu_wall_txtbk_right.jpg",        6, 22, Look::Bar,        qRgb(40, 48, 60), qRgb(24, 30, 40)},
    {"realtime/cu_wall_press_btn.jpg",         72, 20, Look::Button,     qRgb(150, 172, 210), qRgb(104, 130, 180)},
    {"realtime/cu_wall_tb.jpg",                80, 24, Look::Button,     qRgb(250, 250, 250), qRgb(220, 222, 226)},
    {"realtime/cu_wall_press_tb.jpg",          80, 24, Look::Button,     qRgb(200, 204, 210), qRgb(170, 174, 180)},
    {"realtime/cu_wall_tb_bottom.jpg",         16, 24, Look::Bar,        qRgb(214, 217, 222), qRgb(236, 238, 241)},
    {"realtime/cu_wall_tree.jpg",              16, 16, Look::TreeDisplay, kTreeFace, qRgb(120, 180, 240)},
    {"realtime/cu_wall_tree_tour.jpg",         16, 16, Look::TreeCamera,  kTreeFace, qRgb(200, 220, 250)},
    {"realtime/cu_screen_leftup.jpg",           6, 6, Look::Flat,        qRgb(90, 96, 110), 0},
    {"realtime/cu_screen_rightup.jpg",          6, 6, Look::Flat,        qRgb(90, 96, 110), 0},
    {"realtime/cu_screen_leftbottom.jpg",       6, 6, Look::Flat,        qRgb(90, 96, 110), 0},
    {"realtime/cu_screen_rightbottom.jpg",      6, 6, Look::Flat,        qRgb(90, 96, 110), 0},
    {"realtime/cu_screen_hor_top.jpg",         16, 6, Look::Bar,         qRgb(120, 126, 140), qRgb(90, 96, 110)},
    {"realtime/cu_screen_hor_bottom.jpg",      16, 6, Look::Bar,         qRgb(90, 96, 110), qRgb(120, 126, 140)},
    {"realtime/cu_screen_ver_left.jpg",         6, 16, Look::Flat,       qRgb(104, 110, 124), 0},
    {"realtime/cu_screen_ver_right.jpg",        6, 16, Look::Flat,       qRgb(104, 110, 124), 0},
    {"realtime/cu_screen_lock.png",            24, 24, Look::Pin,        qRgb(214, 160, 40), 0},
    // Electronic map: the layer's scroll, fit, zoom and overview buttons, its
    // zoom slider, the picture of a map that could not be fetched, the
    // elements (normal, offline, in alarm) and the overview's view rectangle.
    {"realtime/cu_map_center.png",             20, 20, Look::ToolZoom,   qRgb(188, 196, 210), qRgb(60, 72, 96)},
    {"realtime/cu_map_center_sel.png",         20, 20, Look::ToolZoom,   qRgb(150, 172, 210), qRgb(255, 255, 255)},
    {"realtime/cu_map_slider.png",             20, 110, Look::Bar,       qRgb(200, 204, 210), qRgb(150, 156, 170)},
    {"realtime/cu_404_map.jpg",               400, 300, Look::Bar,       qRgb(120, 120, 120), qRgb(80, 80, 80)},
    {"realtime/cu_tree_POS.png",               16, 16, Look::TreeCamera, qRgb(52, 84, 140), qRgb(200, 220, 250)},
    {"realtime/cu_tree_POS_off.png",           16, 16, Look::TreeCamera, qRgb(140, 140, 140), qRgb(210, 210, 210)},
    {"realtime/cu_tree_POS_bell.png",          16, 16, Look::TreeCamera, qRgb(214, 40, 30), qRgb(255, 220, 60)},
    {"realtime/cu_tree_input.png",             16, 16, Look::TreeInput,  qRgb(200, 120, 30), 0},
    {"realtime/cu_tree_output.png",            16, 16, Look::TreeOutput, qRgb(200, 60, 50), 0},
    {"realtime/cu_tree_alarm_bell.png",        16, 16, Look::TreeOutput, qRgb(255, 200, 0), 0},
    {"realtime/cu_hotspot.png",                20, 20, Look::Pin,        qRgb(40, 120, 200), 0},
    {"realtime/cu_sel_hotspot.png",            20, 20, Look::Pin,        qRgb(250, 170, 30), 0},
    {"realtime/cu_alpha_wnd.png",              32, 32, Look::Flat,       qRgba(60, 110, 200, 140), 0},
};

// Buttons drawn once per state; "%s" in the name stands for the state's mark.
const ButtonSet kButtonSets[] = {
    // Live view: the bottom-bar buttons.
    {"realtime/cu_%sR1.jpg", 30, 22, Look::Button, kBarButtons},
    {"realtime/cu_%sR4.jpg", 30, 22, Look::Button, kBarButtons},
    {"realtime/cu_%sR6.jpg", 30, 22, Look::Button, kBarButtons},
    {"realtime/cu_%sR9.jpg", 30, 22, Look::Button, kBarButtons},
    {"realtime/cu_%sR16.jpg", 30, 22, Look::Button, kBarButtons},
    {"realtime/cu_%sR25.jpg", 30, 22, Look::Button, kBarButtons},
    {"realtime/cu_%sR36.jpg", 30, 22, Look::Button, kBarButtons},
    {"realtime/cu_%slocal_cfg.jpg", 26, 24, Look::Button, kBarButtonPairs},
    {"realtime/cu_%sPTZ.jpg", 26, 24, Look::Button, kBarButtonPairs},
    {"realtime/cu_%sparam.jpg", 26, 24, Look::Button, kBarButtonPairs},
    {"realtime/cu_%sfull_screen.jpg", 26, 24, Look::Button, kBarButtonPairs},
    {"realtime/cu_%stour_cfg.jpg", 26, 24, Look::Button, kBarButtonPairs},
    {"realtime/cu_%stalk_manage.jpg", 26, 24, Look::Button, kBarButtonPairs},
    // PTZ dialog: pad, zoom, focus and iris buttons, tabs.
    {"realtime/cu_%sptz_lefttop.jpg", 32, 32, Look::ArrowUpLeft, kPadButtons},
    {"realtime/cu_%sptz_top.jpg", 32, 32, Look::ArrowUp, kPadButtons},
    {"realtime/cu_%sptz_righttop.jpg", 32, 32, Look::ArrowUpRight, kPadButtons},
    {"realtime/cu_%sptz_left.jpg", 32, 32, Look::ArrowLeft, kPadButtons},
    {"realtime/cu_%sptz_auto.jpg", 32, 32, Look::PtzAuto, kPadButtons},
    {"realtime/cu_%sptz_right.jpg", 32, 32, Look::ArrowRight, kPadButtons},
    {"realtime/cu_%sptz_leftbottom.jpg", 32, 32, Look::ArrowDownLeft, kPadButtons},
    {"realtime/cu_%sptz_bottom.jpg", 32, 32, Look::ArrowDown, kPadButtons},
    {"realtime/cu_%sptz_rightbottom.jpg", 32, 32, Look::ArrowDownRight, kPadButtons},
    {"realtime/cu_%sptz_light.jpg", 32, 32, Look::PtzLight, kPadButtons},
    {"realtime/cu_%sptz_rain.jpg", 32, 32, Look::PtzWiper, kPadButtons},
    {"realtime/cu_%sptz_inc.jpg", 32, 32, Look::PtzPlus, kPadButtons},
    {"realtime/cu_%sptz_dec.jpg", 32, 32, Look::PtzMinus, kPadButtons},
    {"realtime/cu_%sptz_page.jpg", 72, 24, Look::Button, kBarButtonPairs},
    {"realtime/cu_wall_%sbtn.jpg", 72, 20, Look::Button, kBarButtonPairs},
    // Dialog and sheet buttons.
    {"realtime/cu_property_%sbtn.jpg", 72, 23, Look::Button, kBlueButtons},
    // Record list panel: paging bar, download buttons and the tabs.
    {"history/cu_%slog_first.jpg", 20, 18, Look::ArrowLeft, kGreyButtons},
    {"history/cu_%slog_front.jpg", 20, 18, Look::ArrowLeft, kGreyButtons},
    {"history/cu_%slog_next.jpg", 20, 18, Look::ArrowRight, kGreyButtons},
    {"history/cu_%slog_last.jpg", 20, 18, Look::ArrowRight, kGreyButtons},
    {"history/cu_%slog_go.jpg", 32, 20, Look::Button, kGreyButtons},
    {"history/cu_%sdown_save.jpg", 72, 18, Look::Button, kGreyButtons},
    {"history/cu_%sclear_list.jpg", 72, 18, Look::Button, kGreyButtons},
    {"history/cu_%scancel_download.jpg", 90, 18, Look::Button, kGreyButtons},
    {"history/cu_list_%sbtn.jpg", 90, 24, Look::Button, kGreyTabs},
    // The picture sliders' thumbs.
    {"realtime/cu_%sslider_btn.jpg", 10, 16, Look::Button, kThumbs},
    // Organisation panel: refresh button and the two tab buttons (26 + 90 + 90
    // pixels fill the panel's 206).
    {"realtime/cu_%supdate_dev.jpg", 26, 26, Look::Button, kGreyButtons},
    {"realtime/cu_list_%sbtn.jpg", 90, 26, Look::Button, kGreyTabs},
    // Client shell: login dialog, main frame, the tab row.
    {"realtime/cu_%slogin.jpg", 52, 23, Look::Button, kBlueButtons},
    {"realtime/cu_%slanguage.jpg", 16, 20, Look::ArrowDown, kDropArrows},
    {"realtime/cu_%sptz_pre.jpg", 16, 20, Look::ArrowDown, kDropArrows},
    {"realtime/cu_%stitle_max.jpg", 22, 20, Look::PtzPlus, kTitleButtons},
    {"realtime/cu_%stitle_restore.jpg", 22, 20, Look::ArrowDownLeft, kTitleButtons},
    {"realtime/cu_%stitle_min.jpg", 22, 20, Look::PtzMinus, kTitleButtons},
    {"realtime/cu_btn_%sRT.jpg", 96, 40, Look::Button, kBarButtons},
    {"realtime/cu_btn_%sHIS.jpg", 96, 40, Look::Button, kBarButtons},
    // The device-status tab is wider: its English caption needs the room.
    {"realtime/cu_btn_%sPic.jpg", 116, 40, Look::Button, kBarButtons},
    {"realtime/cu_btn_%sAlarm.jpg", 96, 40, Look::Button, kBarButtons},
    {"realtime/cu_btn_%semap.jpg", 96, 40, Look::Button, kBarButtons},
    {"realtime/cu_btn_%sTVWall.jpg", 96, 40, Look::Button, kBarButtons},
    // Play cells: the tool strip's buttons.
    {"realtime/cu_%stool_camera.jpg", 20, 16, Look::ToolCamera, kToolButtons},
    {"realtime/cu_%stool_photo.jpg", 20, 16, Look::ToolPhoto, kToolButtons},
    {"realtime/cu_%stool_talk.jpg", 20, 16, Look::ToolTalk, kToolButtons},
    {"realtime/cu_%stool_zoom.jpg", 20, 16, Look::ToolZoom, kToolButtons},
    // Playback cells: tool buttons, the position slider's thumb, the bar's list buttons.
    {"history/cu_his_%splay.jpg", 20, 16, Look::ArrowRight, kToolButtons},
    {"history/cu_his_%sslow.jpg", 20, 16, Look::ArrowLeft, kToolButtons},
    {"history/cu_his_%sfast.jpg", 20, 16, Look::ArrowUp, kToolButtons},
    {"history/cu_his_%ssound.jpg", 20, 16, Look::ToolTalk, kToolButtons},
    {"history/cu_his_%sphoto.jpg", 20, 16, Look::ToolPhoto, kToolButtons},
    {"history/cu_his_%sslider.jpg", 8, 14, Look::Button, kThumbs},
    {"history/cu_wnd_%schange.png", 22, 18, Look::PtzAuto, kLightGlyphs},
    {"history/cu_wnd_%sextend.png", 22, 18, Look::ArrowUp, kLightGlyphs},
    {"history/cu_wnd_%sshrink.png", 22, 18, Look::ArrowDown, kLightGlyphs},
    {"history/cu_%slocal_play.jpg", 30, 22, Look::ArrowRight, kLightGlyphs},
    // TV wall: navigation.
    {"realtime/cu_wall_%sleft.jpg", 30, 24, Look::ArrowLeft, kLightGlyphs},
    {"realtime/cu_wall_%sright.jpg", 30, 24, Look::ArrowRight, kLightGlyphs},
    // Electronic map: the layer's scroll, zoom and dock buttons.
    {"realtime/cu_map_left%s.png", 20, 20, Look::ArrowLeft, kMapButtons},
    {"realtime/cu_map_top%s.png", 20, 20, Look::ArrowUp, kMapButtons},
    {"realtime/cu_map_right%s.png", 20, 20, Look::ArrowRight, kMapButtons},
    {"realtime/cu_map_bottom%s.png", 20, 20, Look::ArrowDown, kMapButtons},
    {"realtime/cu_map_zoomin%s.png", 20, 20, Look::PtzPlus, kMapButtons},
    {"realtime/cu_map_zoomout%s.png", 20, 20, Look::PtzMinus, kMapButtons},
    {"realtime/cu_map_dock_aleft%s.png", 16, 40, Look::ArrowLeft, kMapButtons},
    {"realtime/cu_map_dock_aright%s.png", 16, 40, Look::ArrowRight, kMapButtons},
};
// clang-format on

QColor Mix(QRgb a, QRgb b, double t) {
    return QColor::fromRgbF(static_cast<float>(qRed(a) / 255.0 * (1 - t) + qRed(b) / 255.0 * t),
                            static_cast<float>(qGreen(a) / 255.0 * (1 - t) + qGreen(b) / 255.0 * t),
                            static_cast<float>(qBlue(a) / 255.0 * (1 - t) + qBlue(b) / 255.0 * t));
}

void FillBar(QPainter& painter, const QRectF& area, QRgb top, QRgb bottom) {
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, QColor(top));
    gradient.setColorAt(1, QColor(bottom));
    painter.fillRect(area, gradient);
}

// The picture's outline with rounded corners, on the middle of its edge pixels.
QPainterPath RoundedFace(const QRectF& all, double xRadius, double yRadius) {
    QPainterPath face;
    face.addRoundedRect(all.adjusted(0.5, 0.5, -0.5, -0.5), xRadius, yRadius);
    return face;
}

// The face of the arrow and PTZ buttons: the first colour, framed a little darker.
void DrawButtonFace(QPainter& painter, const Picture& p) {
    const QPainterPath face = RoundedFace(QRectF(0, 0, p.width, p.height), 2, 2);
    painter.fillPath(face, QColor(p.first));
    painter.setPen(QPen(Mix(p.first, qRgb(0, 0, 0), 0.3), 1));
    painter.drawPath(face);
}

// A box with transparent corners, a caption band of the picture's two colours
// `captionHeight` high and a frame.
void DrawCaptionedBox(QImage& image, QPainter& painter, const Picture& p, double xRadius, double yRadius,
                      const QBrush& face, double captionHeight) {
    image.fill(Qt::transparent);
    const QPainterPath box = RoundedFace(QRectF(0, 0, p.width, p.height), xRadius, yRadius);
    painter.fillPath(box, face);
    painter.save();
    painter.setClipPath(box);
    FillBar(painter, QRectF(0, 0, p.width, captionHeight), p.first, p.second);
    painter.restore();
    painter.setPen(QPen(QColor(96, 108, 130), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(box);
}

void DrawArrow(QPainter& painter, const Picture& p) {
    DrawButtonFace(painter, p);
    const QPointF c = QRectF(0, 0, p.width, p.height).center();
    const double r = std::min(p.width, p.height) / 4.0;
    QPolygonF triangle;
    switch (p.look) {
    case Look::ArrowLeft:
        triangle << c + QPointF(-r, 0) << c + QPointF(r * 0.6, -r) << c + QPointF(r * 0.6, r);
        break;
    case Look::ArrowRight:
        triangle << c + QPointF(r, 0) << c + QPointF(-r * 0.6, -r) << c + QPointF(-r * 0.6, r);
        break;
    case Look::ArrowUp:
        triangle << c + QPointF(0, -r) << c + QPointF(-r, r * 0.6) << c + QPointF(r, r * 0.6);
        break;
    case Look::ArrowUpLeft:
    case Look::ArrowUpRight:
    case Look::ArrowDownLeft:
    case Look::ArrowDownRight: {
        // A triangle filling the corner it points to (as a ◤): its right
        // angle in that corner; x and y say which corner.
        const double x = p.look == Look::ArrowUpLeft || p.look == Look::ArrowDownLeft ? -1 : 1;
        const double y = p.look == Look::ArrowUpLeft || p.look == Look::ArrowUpRight ? -1 : 1;
        const double k = r * 0.8;
        triangle << c + QPointF(x * k, y * k) << c + QPointF(-x * k * 0.7, y * k) << c + QPointF(x * k, -y * k * 0.7);
        break;
    }
    default:
        triangle << c + QPointF(0, r) << c + QPointF(-r, -r * 0.6) << c + QPointF(r, -r * 0.6);
        break;
    }
    QPainterPath arrow;
    arrow.addPolygon(triangle);
    painter.fillPath(arrow, QColor(p.second));
}

// The PTZ buttons that are no arrow: the face of the arrow buttons with a glyph.
void DrawPtzGlyph(QPainter& painter, const Picture& p) {
    DrawButtonFace(painter, p);
    const QColor glyph(p.second);
    const QPointF c = QRectF(0, 0, p.width, p.height).center();
    const double r = std::min(p.width, p.height) / 4.0;
    painter.setBrush(Qt::NoBrush);
    switch (p.look) {
    case Look::PtzPlus:
    case Look::PtzMinus:
        painter.setPen(QPen(glyph, 3, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(c + QPointF(-r, 0), c + QPointF(r, 0));
        if (p.look == Look::PtzPlus) painter.drawLine(c + QPointF(0, -r), c + QPointF(0, r));
        break;
    case Look::PtzAuto: {
        painter.setPen(QPen(glyph, 2.2, Qt::SolidLine, Qt::FlatCap));
        const QRectF circle(c.x() - r, c.y() - r, 2 * r, 2 * r);
        painter.drawArc(circle, 120 * 16, 270 * 16);  // from 120 degrees round to 30
        // The arrow head where the arc ends, pointing on round the circle.
        const QPointF end = c + QPointF(r * 0.866, -r * 0.5);
        QPolygonF head;
        head << end + QPointF(-r * 0.55, -r * 0.45) << end + QPointF(r * 0.55, -r * 0.35)
             << end + QPointF(0.1, r * 0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glyph);
        painter.drawPolygon(head);
        break;
    }
    case Look::PtzLight: {
        painter.setPen(QPen(glyph, 1.6));
        painter.setBrush(Mix(p.first, qRgb(255, 255, 255), 0.6));
        painter.drawEllipse(QPointF(c.x(), c.y() - r * 0.35), r * 0.75, r * 0.75);
        painter.setBrush(glyph);
        painter.drawRect(QRectF(c.x() - r * 0.4, c.y() + r * 0.45, r * 0.8, r * 0.55));
        painter.setPen(QPen(glyph, 1.4, Qt::SolidLine, Qt::RoundCap));
        for (int ray = -1; ray <= 1; ++ray) {
            const double angle = (90 + 50 * ray) * 3.14159265 / 180.0;
            const QPointF direction(std::cos(angle), -std::sin(angle));
            painter.drawLine(c + QPointF(0, -r * 0.35) + direction * r * 1.05,
                             c + QPointF(0, -r * 0.35) + direction * r * 1.45);
        }
        break;
    }
    case Look::PtzWiper: {
        // The swept area of the glass and the blade standing up from its pivot.
        const QPointF pivot = c + QPointF(0, r * 0.9);
        painter.setPen(QPen(glyph, 1.2, Qt::DashLine));
        painter.drawArc(QRectF(pivot.x() - 1.6 * r, pivot.y() - 1.6 * r, 3.2 * r, 3.2 * r), 20 * 16, 140 * 16);
        painter.setPen(QPen(glyph, 2.4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(pivot, pivot + QPointF(r * 0.9, -r * 1.35));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glyph);
        painter.drawEllipse(pivot, 2.0, 2.0);
        break;
    }
    default:
        break;
    }
}

void DrawTreePicture(QPainter& painter, const Picture& p) {
    painter.fillRect(QRectF(0, 0, p.width, p.height), QColor(kTreeFace));
    const QColor main(p.first);
    const QColor accent(p.second);
    painter.setPen(QPen(main.darker(130), 1));
    painter.setBrush(main);
    switch (p.look) {
    case Look::TreeArea: {
        QPainterPath folder;
        folder.moveTo(1.5, 4.5);
        folder.lineTo(6, 4.5);
        folder.lineTo(7.5, 3);
        folder.lineTo(14.5, 3);
        folder.lineTo(14.5, 13.5);
        folder.lineTo(1.5, 13.5);
        folder.closeSubpath();
        painter.setPen(QPen(accent, 1));
        painter.drawPath(folder);
        break;
    }
    case Look::TreeDevice:
        painter.drawRoundedRect(QRectF(1.5, 4.5, 13, 8), 1.5, 1.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawEllipse(QPointF(12, 8.5), 1.6, 1.6);
        painter.setBrush(QColor(230, 230, 230));
        painter.drawRect(QRectF(3.5, 7.5, 5, 2));
        break;
    case Look::TreeCamera: {
        painter.drawRoundedRect(QRectF(1.5, 4.5, 10, 7), 1.5, 1.5);
        QPolygonF lens;
        lens << QPointF(11.5, 6.5) << QPointF(15, 4.5) << QPointF(15, 11.5) << QPointF(11.5, 9.5);
        painter.drawPolygon(lens);
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawEllipse(QPointF(5, 8), 1.5, 1.5);
        break;
    }
    case Look::TreeInput:
    case Look::TreeOutput: {
        painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        const bool in = p.look == Look::TreeInput;
        const double from = in ? 4.5 : 11.5, to = in ? 10 : 5.5;
        painter.drawLine(QPointF(from, 8), QPointF(to, 8));
        const double tip = to;
        const double back = in ? -2.5 : 2.5;
        painter.drawLine(QPointF(tip, 8), QPointF(tip + back, 5.5));
        painter.drawLine(QPointF(tip, 8), QPointF(tip + back, 10.5));
        break;
    }
    case Look::TreeDisplay:
        painter.drawRect(QRectF(1.5, 2.5, 13, 9));
        painter.setBrush(accent);
        painter.setPen(Qt::NoPen);
        painter.drawRect(QRectF(3, 4, 10, 6));
        painter.setBrush(main);
        painter.drawRect(QRectF(6, 12, 4, 2.5));
        break;
    case Look::TreeDomain:
        painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        painter.setPen(QPen(QColor(230, 240, 250), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(5, 1.5, 6, 13));
        painter.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawEllipse(QPointF(13, 13), 2.2, 2.2);
        break;
    case Look::TreeFavourite: {
        QPainterPath shield;
        shield.moveTo(8, 1);
        shield.lineTo(14.5, 3.5);
        shield.cubicTo(14.5, 10, 11, 13.5, 8, 15);
        shield.cubicTo(5, 13.5, 1.5, 10, 1.5, 3.5);
        shield.closeSubpath();
        painter.drawPath(shield);
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawEllipse(QPointF(8, 7.5), 2.5, 2.5);
        break;
    }
    default:
        break;
    }
}

void DrawToolGlyph(QPainter& painter, const Picture& p) {
    const QRectF all(0, 0, p.width, p.height);
    painter.fillPath(RoundedFace(all, 3, 3), QColor(p.first));
    const QColor glyph(p.second);
    painter.setPen(QPen(glyph, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QPointF c = all.center();
    switch (p.look) {
    case Look::ToolCamera: {
        painter.drawRoundedRect(QRectF(c.x() - 7, c.y() - 4, 10, 8), 1.5, 1.5);
        QPolygonF lens;
        lens << QPointF(c.x() + 3.5, c.y() - 1.5) << QPointF(c.x() + 7, c.y() - 3.5) << QPointF(c.x() + 7, c.y() + 3.5)
             << QPointF(c.x() + 3.5, c.y() + 1.5);
        painter.drawPolygon(lens);
        painter.setBrush(QColor(220, 60, 50));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(c.x() - 4.5, c.y() - 1.5), 1.2, 1.2);
        break;
    }
    case Look::ToolPhoto:
        painter.drawRoundedRect(QRectF(c.x() - 7, c.y() - 4, 14, 9), 1.5, 1.5);
        painter.drawRect(QRectF(c.x() - 3, c.y() - 6, 5, 2));
        painter.drawEllipse(c + QPointF(0, 0.5), 2.6, 2.6);
        break;
    case Look::ToolTalk:
        painter.drawRoundedRect(QRectF(c.x() - 2.5, c.y() - 6.5, 5, 8), 2.5, 2.5);
        painter.drawArc(QRectF(c.x() - 5, c.y() - 4, 10, 8), 200 * 16, 140 * 16);
        painter.drawLine(QPointF(c.x(), c.y() + 4), QPointF(c.x(), c.y() + 6.5));
        break;
    case Look::ToolZoom:
        painter.drawEllipse(QPointF(c.x() - 1.5, c.y() - 1.5), 4.5, 4.5);
        painter.setPen(QPen(glyph, 2.2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(c.x() + 2, c.y() + 2), QPointF(c.x() + 6, c.y() + 6));
        break;
    default:
        break;
    }
}

void Draw(QImage& image, const Picture& p) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF all(0, 0, p.width, p.height);
    switch (p.look) {
    case Look::Flat:
        painter.setCompositionMode(QPainter::CompositionMode_Source);  // a translucent colour stays translucent
        painter.fillRect(all, QColor::fromRgba(p.first));
        break;
    case Look::Bar:
        FillBar(painter, all, p.first, p.second);
        break;
    case Look::Button: {
        painter.fillRect(all, QColor(kFace));
        const QPainterPath face = RoundedFace(all, 3, 3);
        QLinearGradient gradient(all.topLeft(), all.bottomLeft());
        gradient.setColorAt(0, QColor(p.first));
        gradient.setColorAt(1, QColor(p.second));
        painter.fillPath(face, gradient);
        painter.setPen(QPen(Mix(p.second, qRgb(0, 0, 0), 0.35), 1));
        painter.drawPath(face);
        break;
    }
    case Look::Close: {
        // The title bar shows through: the button sits 2 pixels below its top.
        const double titleHeight = 26;
        QLinearGradient gradient(QPointF(0, -2), QPointF(0, titleHeight - 2));
        gradient.setColorAt(0, QColor(kTitleTop));
        gradient.setColorAt(1, QColor(kTitleBottom));
        painter.fillRect(all, gradient);
        if (p.second) {
            QPainterPath hot;
            hot.addRoundedRect(all.adjusted(1, 1, -1, -1), 3, 3);
            painter.fillPath(hot, QColor(p.second));
        }
        painter.setPen(QPen(QColor(p.first), 2, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = all.center();
        painter.drawLine(c + QPointF(-4.5, -4.5), c + QPointF(4.5, 4.5));
        painter.drawLine(c + QPointF(-4.5, 4.5), c + QPointF(4.5, -4.5));
        break;
    }
    case Look::Tick: {
        painter.fillRect(all, Qt::white);
        painter.setPen(QPen(QColor(p.first), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF() << QPointF(1.5, p.height * 0.55) << QPointF(p.width * 0.4, p.height - 2.0)
                                         << QPointF(p.width - 1.5, 1.5));
        break;
    }
    case Look::Pin: {
        image.fill(Qt::transparent);
        const double w = p.width;
        QPainterPath pin;
        pin.moveTo(w / 2, p.height - 0.5);
        pin.cubicTo(w * 0.15, p.height * 0.55, w * 0.05, p.height * 0.35, w * 0.05, p.height * 0.33);
        pin.arcTo(QRectF(w * 0.05, 0.5, w * 0.9, w * 0.9), 180, -180);
        pin.cubicTo(w * 0.95, p.height * 0.35, w * 0.85, p.height * 0.55, w / 2, p.height - 0.5);
        painter.fillPath(pin, QColor(p.first));
        painter.setBrush(Qt::white);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(w / 2, w * 0.45), w * 0.16, w * 0.16);
        break;
    }
    case Look::ArrowLeft:
    case Look::ArrowRight:
    case Look::ArrowUp:
    case Look::ArrowDown:
    case Look::ArrowUpLeft:
    case Look::ArrowUpRight:
    case Look::ArrowDownLeft:
    case Look::ArrowDownRight:
        DrawArrow(painter, p);
        break;
    case Look::PtzAuto:
    case Look::PtzLight:
    case Look::PtzWiper:
    case Look::PtzPlus:
    case Look::PtzMinus:
        DrawPtzGlyph(painter, p);
        break;
    case Look::TreeArea:
    case Look::TreeDevice:
    case Look::TreeCamera:
    case Look::TreeInput:
    case Look::TreeOutput:
    case Look::TreeDisplay:
    case Look::TreeDomain:
    case Look::TreeFavourite:
        DrawTreePicture(painter, p);
        break;
    case Look::ToolCamera:
    case Look::ToolPhoto:
    case Look::ToolTalk:
    case Look::ToolZoom:
        DrawToolGlyph(painter, p);
        break;
    case Look::Toast: {
        QLinearGradient face(all.topLeft(), all.bottomLeft());
        face.setColorAt(0, QColor(250, 251, 253));
        face.setColorAt(1, QColor(226, 232, 242));
        DrawCaptionedBox(image, painter, p, 6, 6, face, 26);
        // The notice's mark beside the title, well inside the frame.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(52, 110, 200));
        painter.drawEllipse(QRectF(22, 44, 30, 30));
        painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(37, 51), QPointF(37, 61));
        painter.drawPoint(QPointF(37, 67));
        break;
    }
    case Look::MessageBox:
        DrawCaptionedBox(image, painter, p, 5, 3, QColor(kFace), 22);
        break;
    }
}

// The pictures of kPictures and every state of kButtonSets.
std::vector<Picture> AllPictures() {
    std::vector<Picture> all(std::begin(kPictures), std::end(kPictures));
    for (const ButtonSet& set : kButtonSets) {
        const std::string name = set.name;
        const size_t mark = name.find("%s");
        for (const ButtonState& state : set.states) {
            std::string stateName = name;
            stateName.replace(mark, 2, state.mark);
            all.push_back({stateName, set.width, set.height, set.look, state.colours.first, state.colours.second});
        }
    }
    return all;
}

bool Write(const QString& folder, const Picture& p) {
    const QString path = folder + "/" + QString::fromStdString(p.name).replace('\\', '/');
    QDir().mkpath(QFileInfo(path).absolutePath());
    const bool png = path.endsWith(".png", Qt::CaseInsensitive);
    QImage image(p.width, p.height, png ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(kFace);
    Draw(image, p);
    DrawSymbol(image, p.name.c_str());
    if (!image.save(path, png ? "PNG" : "JPEG", png ? -1 : 95)) {
        std::fprintf(stderr, "SkinPictureGenerator: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: SkinPictureGenerator <picture folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (const Picture& picture : AllPictures()) {
        if (!Write(folder, picture)) {
            return 1;
        }
    }
    return 0;
}
