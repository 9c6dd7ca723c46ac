#pragma once
// The skinned pop-up menu of the context menus: filled with AppendMenu like a
// Windows menu, it turns every item (of its submenus too) into an item it
// draws itself just before it is shown: a light face, a dark strip on the
// left, a green selection bar with red text, a check box for checked items and
// engraved separators. Build a fresh menu for every pop-up.
#include "common/WinTypes.h"
#include "platform/ui/WindowConstants.h"

#include <QMenu>

#include <list>
#include <memory>
#include <string>

// One record per item and conversion: its text and command id (0 for a
// separator, all bits set for an item that opens a submenu).
struct ZMENUITEM {
    std::wstring text;
    UINT id = 0;
    int spare1 = -1;
    int spare2 = -1;
};

class ZMenuEx : public QMenu {
public:
    // What DrawItem gets for one item.
    struct DrawItemInfo {
        const ZMENUITEM* item;
        QRect rect;
        bool selected;
        bool grayed;
        bool checked;
    };

    explicit ZMenuEx(QWidget* parent = nullptr);
    ~ZMenuEx() override;


    // Appends a command (flags MF_STRING, MF_GRAYED, MF_CHECKED) or a separator
    // (MF_SEPARATOR, or id 0 without text) and remembers the flags under the id.
    BOOL AppendMenu(UINT flags, UINT id = 0, const std::wstring& text = std::wstring());
    // Appends an item that opens the submenu (MF_POPUP is implied).
    BOOL AppendMenu(UINT flags, ZMenuEx& submenu, const std::wstring& text);

    // Converts the items, shows the menu at the screen point and waits for a
    // choice. With TPM_RETURNCMD the chosen id is returned (0 when none);
    // otherwise the choice is posted to the owner as WM_COMMAND (unless
    // TPM_NONOTIFY) and the result is non-zero when an item was chosen.
    int TrackPopupMenu(UINT flags, int x, int y, HWND owner, const RECT* rect = nullptr);

    // Turns every item, and those of the submenus, into a drawn item.
    void ConvertToOwnerDraw();
    bool IsConverted() const { return m_converted; }

    // The records made by the conversions (those of the submenus included).
    const std::list<std::unique_ptr<ZMENUITEM>>& Items() const { return m_items; }

    virtual QSize MeasureItem(const ZMENUITEM& item) const;
    virtual void DrawItem(QPainter& painter, const DrawItemInfo& info) const;

    // Colours, as the menu draws them.

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Convert(std::list<std::unique_ptr<ZMENUITEM>>& records);
    const ZMENUITEM* RecordOf(const QAction* action) const;

    std::list<std::unique_ptr<ZMENUITEM>> m_items;
    bool m_converted = false;
};
