/*
 * Fills the frame and lock pictures in the constructor, through file-relative skin names. The lock
 * alone is a PNG and loads premultiplied, since it can carry transparency to blend; JPEG has no
 * alpha channel.
 */
#include "plugins/tvwall/view/ScreenFrame.h"

#include "controls/SkinImage.h"

ScreenFrame::ScreenFrame() {
    LoadSkinImage("realtime\\cu_screen_leftup.jpg", leftUp);
    LoadSkinImage("realtime\\cu_screen_rightup.jpg", rightUp);
    LoadSkinImage("realtime\\cu_screen_leftbottom.jpg", leftBottom);
    LoadSkinImage("realtime\\cu_screen_rightbottom.jpg", rightBottom);
    LoadSkinImage("realtime\\cu_screen_hor_top.jpg", top);
    LoadSkinImage("realtime\\cu_screen_hor_bottom.jpg", bottom);
    LoadSkinImage("realtime\\cu_screen_ver_left.jpg", left);
    LoadSkinImage("realtime\\cu_screen_ver_right.jpg", right);
    LoadSkinImagePremultiplied("realtime\\cu_screen_lock.png", lock);
}
