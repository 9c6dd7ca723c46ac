/*
 * Turns a tour entry into a favourites item and plays it through the device panel, and stops tour
 * windows through the play window. Both are asked for anew on each call and may be missing; a play
 * or stop then does nothing and the window count is 0.
 */
#include "plugins/rtvideo/view/CViewTourPlayer.h"

#include <cstring>

#include "collect/FavoriteItem.h"
#include "common/StringUtil.h"
#include "playwnd/IVideoPlayWnd.h"
#include "playwnd/ZPlayChannelInfo.h"
#include "plugins/rtvideo/organ/CLocalBrowseStrategy.h"
#include "plugins/rtvideo/organ/COrganDevDlg.h"
#include "plugins/rtvideo/view/ILiveToursView.h"

void TourEntryToFavorite(const TourEntry& entry, int streamLevel, FavoriteItem& item) {
    // PlayTourNode passes an uninitialised item, so the fields not set below would otherwise hold
    // stack leftovers.
    std::memset(&item, 0, sizeof item);
    const TourNodeRecord& record = entry.record;
    item.type = 0;  // a channel
    item.typeAttr = record.typeAttr;
    CopyField(item.typeID, record.typeID);
    CopyField(item.domainID, record.domainID);
    CopyField(item.name, record.name);
    item.transport = record.netProtocol;
    item.streamLevel = static_cast<uint8_t>(streamLevel);
    CopyField(item.domainPath, record.domainPath);
    CopyTextToField(item.videoPathID, sizeof item.videoPathID, entry.idPath.c_str());
    CopyTextToField(item.videoPathName, sizeof item.videoPathName, entry.namePath.c_str());
}

void CViewTourPlayer::PlayTourNode(const TourEntry& entry, int window, int streamLevel) {
    COrganDevDlg* panel = m_view.Panel();
    // Once the view is closing no new play starts, even while the panel still exists.
    if (!panel || m_view.IsClosing()) return;
    FavoriteItem item;
    TourEntryToFavorite(entry, streamLevel, item);
    const int connectType = m_view.GetCmsVersionType() == 1 ? kConnectTypeP2P : kConnectTypeNormal;
    panel->PlayFavorite(window, item, FALSE, connectType);
}

void CViewTourPlayer::CloseTourWindows(int window) {
    IVideoPlayWnd* play = m_view.PlayWnd();
    if (!play) return;
    // A number from 0 up stops that one window and returns; a negative one, such as -1, stops them
    // all and goes on to the browse strategy.
    if (window >= 0) {
        play->StopWindow(window);
        return;
    }
    play->StopAll(FALSE);
    if (CLocalBrowseStrategy* browse = m_view.GetBrowseStrategy()) browse->DeleteWindows(-1, -1);
}

int CViewTourPlayer::TourWindowCount() {
    IVideoPlayWnd* play = m_view.PlayWnd();
    return play ? play->GetWindowCount(FALSE) : 0;
}
