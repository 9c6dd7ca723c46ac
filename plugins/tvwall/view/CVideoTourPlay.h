#pragma once
// The camera tours: a tree with one item per tour under the root caption.
// Its menu stops a tour (while a screen is shown); a tour dragged onto a
// cell of the shown screen plays there.
#include <QWidget>

#include <string>

#include "platform/ui/MessageHandler.h"
#include "plugins/tvwall/view/CWallListLoad.h"

class CTreeCtrlEx;
class IWallView;

class CVideoTourPlay : public QWidget, public IMessageHandler {
public:
    CVideoTourPlay(IWallView& view, QWidget* parent);

    // Rebuilds the list; without `useStored` the tours are fetched again first,
    // on a worker, the list saying so meanwhile.
    void Refresh(bool useStored);
    // The key-number dialog for the tour; its list text follows the new number.
    void SetKeyId(int tourId);
    bool Loaded() const { return m_loaded; }
    CTreeCtrlEx& Tree() { return *m_tree; }
    // Whether keyboard numbers show in the items.
    void SetShowNumbers(bool show) { m_showNumbers = show; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Stops a load under way and waits for it; nothing shows afterwards.
    void StopLoading() { m_list.Shutdown(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowTours(const std::string& caption);

    IWallView& m_view;
    CTreeCtrlEx* m_tree;  // a child
    int m_selected = -1;
    bool m_loaded = false;
    bool m_showNumbers = false;
    CWallListLoad m_list;  // last: it goes first
};
