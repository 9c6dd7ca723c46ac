#pragma once
// The favourites window: a frame widget with one tree control over the
// favourites store. The object outlives its window only until Destroy; a
// window destroyed with its parent is noticed, never touched again.
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "collect/IZCollectWnd.h"
#include "collect/models/CFavoriteStore.h"
#include "controls/CTreeWndBase.h"
#include "palette/Palette.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

class CZCollectWnd : public QObject, public IZCollectWnd, public CTreeWndBase {
public:
    static constexpr int kTreeId = 3000;

    CZCollectWnd();
    ~CZCollectWnd() override;

    int Create(HWND parent, const RECT* rect, UINT id, const char* userName) override;
    void Destroy() override;
    HWND SetNotifyWindow(HWND window) override;
    HWND GetHwnd() override;
    void SetNotifyMessage(UINT message) override { UseNotifyMessage(message); }
    void SetBackColor(COLORREF colour) override { m_backColour = colour; }
    void SetReservedFlag(int) override {}
    int GetItemInfo(int id, FavoriteItem* out) override;
    int GetParentId(int id) override;
    int GetFirstChildId(int id) override;
    int GetNextSiblingId(int id) override;
    void SetTransport(int id, int value) override;
    void SetStreamLevel(int id, int value) override;
    void Clear() override;
    void RemoveItem(int id) override;
    void AddItem(const FavoriteItem* item) override;
    void Reserved(int, int, int) override {}

    QTreeWidget* Tree() const { return m_tree; }
    QTreeWidgetItem* FindItem(int32_t id) const;
    const CFavoriteStore& Store() const { return m_store; }
    using CTreeWndBase::IsDragging;

    // The file beside the library: "tav/config/cu_favoritecfg.xml".
    static std::string DefaultFilePath();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPictures();
    QTreeWidgetItem* InsertItem(QTreeWidgetItem* parent, const FavoriteNode& node);
    void SetItemLook(QTreeWidgetItem* item, const FavoriteNode& node);
    void FillTree();
    void ShowExpandButton(QTreeWidgetItem* item, bool show);
    void ClearNow();
    FavoriteItem ItemOf(const QTreeWidgetItem* item) const;
    int32_t Notify(int32_t event, const FavoriteItem& item, const QPoint& screen);

    // CTreeWndBase: the drag's notices.
    int32_t BeginDragNotice(QTreeWidgetItem* item, const QPoint& screen) override;
    void DragMoveNotice(const QPoint& screen) override;
    void DropNotice(const QPoint& screen) override;
    void DragAsked(QTreeWidgetItem* item) override;

    QPointer<QWidget> m_window;
    QTreeWidget* m_tree = nullptr;
    QObject* m_viewport = nullptr;  // compared only, so a window going with its parent is never touched
    COLORREF m_backColour = Palette::kTreeFace;
    std::vector<QPixmap> m_pictures;
    FavoriteItem m_dragItemInfo{};  // the favourite being dragged
    QTreeWidgetItem* m_rootItem = nullptr;
    CFavoriteStore m_store;
    std::string m_userName;
};
