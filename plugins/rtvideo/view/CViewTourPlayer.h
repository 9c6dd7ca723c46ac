#pragma once
// A running tour's way into the live view: plays go through the panel's
// favourites play path, stops through the play window.
#include "plugins/rtvideo/models/ITourView.h"

class ILiveToursView;
struct FavoriteItem;

class CViewTourPlayer : public ITourView {
public:
    explicit CViewTourPlayer(ILiveToursView& view) : m_view(view) {}

    void PlayTourNode(const TourEntry& entry, int window, int streamLevel) override;
    void CloseTourWindows(int window) override;
    int TourWindowCount() override;

private:
    ILiveToursView& m_view;
};

// The favourites item a tour entry plays as, at the tour's stream level.
void TourEntryToFavorite(const TourEntry& entry, int streamLevel, FavoriteItem& item);
