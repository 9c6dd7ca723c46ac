/*
 * Loads the online, offline and alarm pictures once at construction; the getters then only hand
 * out pointers to them.
 */
#include "plugins/emap/view/CVideoEle.h"

#include "controls/SkinImage.h"

CVideoEle::CVideoEle(std::string id, IClock& clock) : CBaseEle(std::move(id), clock) {
    LoadSkinImagePremultiplied("realtime\\cu_tree_POS.png", m_picture);
    LoadSkinImagePremultiplied("realtime\\cu_tree_POS_off.png", m_offlinePicture);
    LoadSkinImagePremultiplied("realtime\\cu_tree_POS_bell.png", m_alarmPicture);
}
