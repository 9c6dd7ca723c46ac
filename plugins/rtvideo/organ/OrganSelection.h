#pragma once
// The item of the organisation panel the operator last right-clicked (or, in
// the favourites, double-clicked or dropped): a tree node or a favourite. The
// menu commands act on it.
#include "collect/FavoriteItem.h"
#include "nodetree/NodeInfo.h"
#include "pages/PageTarget.h"
#include "playwnd/ZPlayChannelInfo.h"

class OrganSelection {
public:
    void SelectNode(const NodeInfo& node);
    void SelectFavorite(const FavoriteItem& item);

    bool IsFavorite() const { return m_favorite; }
    const NodeInfo& Node() const { return m_node; }
    const FavoriteItem& Favorite() const { return m_item; }

    // The selected item's id, domain id and domain route.
    PageTarget Target() const;
    // The selected item's channel record: GU id, domain id and domain path
    // (the PU id stays empty).
    ZPlayChannelInfo ChannelRecord() const;
    // The same of the last tree node, whichever was selected since.
    ZPlayChannelInfo NodeChannelRecord() const;
    // The stream level the operator chose for the selected item.
    int StreamLevel() const;

private:
    NodeInfo m_node{};
    FavoriteItem m_item{};
    bool m_favorite = false;
};
