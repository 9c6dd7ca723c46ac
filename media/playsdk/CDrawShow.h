#pragma once
#include "display/VShow.h"

// Holds a window's display card; closing the holder closes the card.
class CDrawShow {
public:
    explicit CDrawShow(IVideoShow* card) : m_card(card) {}
    ~CDrawShow() {
        if (m_card != nullptr) CloseCard(m_card);
    }
    CDrawShow(const CDrawShow&) = delete;
    CDrawShow& operator=(const CDrawShow&) = delete;
    IVideoShow* Card() const { return m_card; }

private:
    IVideoShow* m_card;
};
