/*
 * Holds the constant table that ties a control id to its pictures, tooltip, command and way of
 * pressing, and finds a row by id. The table has static storage, so a returned row pointer stays
 * valid.
 */
#include "plugins/rtvideo/models/PtzButtons.h"

// One use fills two fields, normal and selected: "top" becomes realtime\cu_ptz_top.jpg and
// realtime\cu_sel_ptz_top.jpg. The argument must be a string literal, as the pieces are joined by
// the compiler.
#define PTZ_PICTURES(name) "realtime\\cu_ptz_" name ".jpg", "realtime\\cu_sel_ptz_" name ".jpg"

// Values follow the field order of PtzButton. Iris, zoom and focus share the inc and dec pictures,
// so the id tells them apart.
const PtzButton kPtzButtons[] = {
    {2147, PTZ_PICTURES("lefttop"), "PTZ_leftup", 6, PtzButtonKind::Held},
    {2185, PTZ_PICTURES("top"), "PTZ_up", 4, PtzButtonKind::Held},
    {2150, PTZ_PICTURES("righttop"), "PTZ_rightup", 8, PtzButtonKind::Held},
    {2001, PTZ_PICTURES("left"), "PTZ_left", 2, PtzButtonKind::Held},
    {2145, PTZ_PICTURES("auto"), "PTZ_auto", 1, PtzButtonKind::Clicked},
    {2004, PTZ_PICTURES("right"), "PTZ_right", 3, PtzButtonKind::Held},
    {2149, PTZ_PICTURES("leftbottom"), "PTZ_leftdown", 7, PtzButtonKind::Held},
    {2146, PTZ_PICTURES("bottom"), "PTZ_down", 5, PtzButtonKind::Held},
    {2152, PTZ_PICTURES("rightbottom"), "PTZ_rightdown", 9, PtzButtonKind::Held},
    {2014, PTZ_PICTURES("light"), "PTZ_light", 17, PtzButtonKind::Clicked},
    {2015, PTZ_PICTURES("rain"), "PTZ_rain", 19, PtzButtonKind::Clicked},
    {2016, PTZ_PICTURES("inc"), "PTZ_iris_plus", -1, PtzButtonKind::Inert},
    {2017, PTZ_PICTURES("dec"), "PTZ_iris_minus", -1, PtzButtonKind::Inert},
    {2018, PTZ_PICTURES("inc"), "PTZ_zoom_plus", 13, PtzButtonKind::Held},
    {2019, PTZ_PICTURES("dec"), "PTZ_zoom_minus", 14, PtzButtonKind::Held},
    {2020, PTZ_PICTURES("inc"), "PTZ_focus_plus", 15, PtzButtonKind::Held},
    {2021, PTZ_PICTURES("dec"), "PTZ_focus_minus", 16, PtzButtonKind::Held},
};

#undef PTZ_PICTURES

// The count is taken here, where the array's size is known; with just the header's extern
// declaration sizeof would not compile.
const size_t kPtzButtonCount = sizeof kPtzButtons / sizeof kPtzButtons[0];

const PtzButton* FindPtzButton(int id) {
    for (const PtzButton& button : kPtzButtons)
        if (button.id == id) return &button;
    return nullptr;
}
