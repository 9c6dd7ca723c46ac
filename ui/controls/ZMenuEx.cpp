/*
 * Builds pop-up menus from Windows-style AppendMenu calls and paints their items itself. Appending
 * makes ordinary Qt actions and notes their flags in one shared table, keyed by command id or
 * submenu address. TrackPopupMenu converts the menu before showing it: every action gets a record,
 * takes its state from the flag table, and the menu gets its own style. After that paintEvent
 * finds the record behind an action through a property and passes it to DrawItem. Records of
 * submenus converted along the way belong to the menu that started the conversion, so it has to
 * live as long as they are painted.
 */
#include "controls/ZMenuEx.h"

#include "controls/ZMenuStyle.h"
#include "palette/Palette.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WaitHold.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"

#include <QPaintEvent>
#include <QPainter>

#include <unordered_map>

namespace {

// Non-zero on purpose: MeasureItem and DrawItem take id 0 for a separator, so an item that opens a
// submenu needs some other value.
constexpr UINT kSubmenuId = 0xFFFFFFFFu;
const char kRecordProperty[] = "zmenuRecord";
const char kIdProperty[] = "zmenuId";

// The flags last appended with each command id (or submenu), shared by every
// menu of this library and never cleared.
std::unordered_map<uintptr_t, UINT>& AppendFlags() {
    static std::unordered_map<uintptr_t, UINT> flags;
    return flags;
}

QColor Colour(COLORREF c) { return ToQColor(c); }

// Draws edges one pixel thick inside r. The top and left edges stop one pixel short, so the
// top-right and bottom-left corners get the bottomRight colour. For a rectangle of 10 by 4 at the
// origin the top edge covers x 0 to 8 and the right edge is x 9. At height 2 the result is just
// two lines, which is how DrawItem engraves a separator.
void Draw3dRect(QPainter& painter, const QRect& r, COLORREF topLeft, COLORREF bottomRight) {
    const int right = r.left() + r.width() - 1;
    const int bottom = r.top() + r.height() - 1;
    painter.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), Colour(topLeft));
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), Colour(topLeft));
    painter.fillRect(QRect(right, r.top(), 1, r.height()), Colour(bottomRight));
    painter.fillRect(QRect(r.left(), bottom, r.width(), 1), Colour(bottomRight));
}

}  // namespace

ZMenuEx::ZMenuEx(QWidget* parent) : QMenu(parent) { setFont(MakeFont("宋体", 12)); }

ZMenuEx::~ZMenuEx() = default;

BOOL ZMenuEx::AppendMenu(UINT flags, UINT id, const std::wstring& text) {
    AppendFlags()[id] = flags;
    if ((flags & MF_SEPARATOR) || (id == 0 && text.empty())) {
        QAction* separator = addSeparator();
        // An id given along with MF_SEPARATOR is dropped here; the property is 0, the value the
        // drawing code reads as a separator.
        separator->setProperty(kIdProperty, 0u);
        return TRUE;
    }
    QAction* action = addAction(QString::fromStdWString(text));
    action->setProperty(kIdProperty, static_cast<uint>(id));
    // A command without MF_CHECKED is not even checkable, so choosing it cannot toggle a check
    // mark on.
    action->setCheckable((flags & MF_CHECKED) != 0);
    action->setChecked((flags & MF_CHECKED) != 0);
    action->setEnabled((flags & (MF_GRAYED | MF_DISABLED)) == 0);
    return TRUE;
}

BOOL ZMenuEx::AppendMenu(UINT flags, ZMenuEx& submenu, const std::wstring& text) {
    flags |= MF_POPUP;
    AppendFlags()[reinterpret_cast<uintptr_t>(&submenu)] = flags;
    submenu.setTitle(QString::fromStdWString(text));
    // addMenu does not take ownership, so the caller must keep the submenu alive while this menu
    // can open it. The action shows the title set above, and the conversion copies that text into
    // the record.
    QAction* action = addMenu(&submenu);
    action->setProperty(kIdProperty, kSubmenuId);
    action->setEnabled((flags & (MF_GRAYED | MF_DISABLED)) == 0);
    return TRUE;
}

void ZMenuEx::ConvertToOwnerDraw() {
    // Items have to be appended before the first conversion. One added later has no record, and
    // DrawItem treats a missing record as a separator.
    if (m_converted) return;
    Convert(m_items);
}

void ZMenuEx::Convert(std::list<std::unique_ptr<ZMENUITEM>>& records) {
    // Set before the loop, so that a submenu leading back to this menu finds it converted and the
    // recursion ends.
    m_converted = true;
    setStyle(ZMenuStyle::CreateFor(this));
    const auto& flagsById = AppendFlags();
    for (QAction* action : actions()) {
        auto record = std::make_unique<ZMENUITEM>();
        ZMenuEx* submenu = dynamic_cast<ZMenuEx*>(action->menu());
        record->id = action->menu() ? kSubmenuId : action->property(kIdProperty).toUInt();
        record->text = action->isSeparator() ? std::wstring() : action->text().toStdWString();
        // Runs before this item's own record is pushed, so a submenu's records stand in the list
        // ahead of the item that opens it. A submenu converted earlier keeps its records where
        // they are.
        if (submenu && !submenu->m_converted) submenu->Convert(records);  // its records join this menu's list

        // The item takes the flags last appended with its id (or submenu).
        const uintptr_t key = submenu ? reinterpret_cast<uintptr_t>(submenu) : record->id;
        const auto found = flagsById.find(key);
        const UINT flags = found != flagsById.end() ? found->second : 0;
        if (!action->isSeparator() && !submenu) {
            action->setCheckable((flags & MF_CHECKED) != 0);
            action->setChecked((flags & MF_CHECKED) != 0);
        }
        if (!action->isSeparator()) action->setEnabled((flags & (MF_GRAYED | MF_DISABLED)) == 0);
        // The property holds a plain pointer and owns nothing. Moving the unique_ptr into the list
        // leaves the record at the same address, but the pointer must be read before that move
        // empties it.
        action->setProperty(kRecordProperty, QVariant::fromValue<void*>(record.get()));
        records.push_back(std::move(record));
    }
    // Sizes are measured anew with the menu's own style.
    adjustSize();
}

const ZMENUITEM* ZMenuEx::RecordOf(const QAction* action) const {
    return static_cast<const ZMENUITEM*>(action->property(kRecordProperty).value<void*>());
}

int ZMenuEx::TrackPopupMenu(UINT flags, int x, int y, HWND owner, const RECT*) {
    ConvertToOwnerDraw();
    QAction* chosen = nullptr;
    {
        // The menu's nested loop holds posted calls and model timers like a
        // wait: the caller keeps what it clicked on across it.
        CWaitHold hold;
        // Returns null when the menu is dismissed. A choice made in a submenu comes back here too,
        // so its id is handled like one of this menu's own.
        chosen = exec(QPoint(x, y));
    }
    UINT id = 0;
    if (chosen && !chosen->menu() && !chosen->isSeparator()) id = chosen->property(kIdProperty).toUInt();
    if (flags & TPM_RETURNCMD) return static_cast<int>(id);
    // MAKEWPARAM keeps the low 16 bits of the id, whereas TPM_RETURNCMD above hands back the whole
    // value.
    if (id != 0 && !(flags & TPM_NONOTIFY)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<int>(id), 0), 0);
    return id != 0 ? TRUE : FALSE;
}

QSize ZMenuEx::MeasureItem(const ZMENUITEM& item) const {
    const QFontMetrics metrics(font());
    const QString text = QString::fromStdWString(item.text);
    const QSize extent = metrics.size(Qt::TextSingleLine | Qt::TextExpandTabs | Qt::TextShowMnemonic, text);
    // A separator is 5 pixels high. A command whose text is 40 wide in a font 14 high measures 65
    // by 16, and ZMenuStyle then adds room for the check mark to the width.
    if (item.id == 0) return QSize(extent.width(), 5);
    return QSize(extent.width() + 25, metrics.height() + 2);
}

void ZMenuEx::DrawItem(QPainter& painter, const DrawItemInfo& info) const {
    const QRect& r = info.rect;
    const ZMENUITEM empty;
    const ZMENUITEM& item = info.item ? *info.item : empty;
    painter.save();
    painter.setFont(font());
    const COLORREF textColour = info.selected ? Palette::kMenuSelectionText : Palette::kMenuText;
    painter.fillRect(r, Colour(Palette::kMenuFace));
    painter.fillRect(QRect(r.left(), r.top(), 25, r.height()), Colour(Palette::kMenuStrip));

    if (item.id == 0) {
        // At the measured height of 5 the two lines fall on rows 2 and 3. They start two pixels
        // past the 25-pixel strip and leave the last column free.
        const int middle = r.top() + r.height() / 2;
        Draw3dRect(painter, QRect(r.left() + 27, middle, r.width() - 28, 2), Palette::kMenuSeparator,
                   Palette::kMenuFace);
    } else {
        // Painted after the strip, since the bar covers the item's full width.
        if (info.selected) painter.fillRect(r, Colour(Palette::kMenuSelection));
        const QString text = QString::fromStdWString(item.text);
        const QSize measured = MeasureItem(item);
        const int textHeight = measured.height() - 2;
        QRect textRect(r.left() + 30, r.top() + (r.height() - textHeight) / 2, r.width() - 30, textHeight);
        const int textFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextExpandTabs | Qt::TextShowMnemonic;
        if (info.grayed) {
            // Disabled text: engraved, a white copy under a grey one.
            painter.setPen(Colour(Palette::kMenuGrayedShadow));
            painter.drawText(textRect.translated(1, 1), textFlags, text);
            painter.setPen(Colour(Palette::kMenuGrayedText));
            painter.drawText(textRect, textFlags, text);
        } else {
            painter.setPen(Colour(textColour));
            painter.drawText(textRect, textFlags, text);
        }
    }

    if (info.checked) {
        // Drawn last, over the selection bar. With r.left() at 0, as the style's zero margins
        // give, the box spans x 3 to 21 and stays inside the strip.
        const QRect box(r.left() + 3, r.top(), 22 - (r.left() + 3), r.height());
        painter.fillRect(box, Colour(Palette::kMenuCheckFace));
        Draw3dRect(painter, box, Palette::kMenuCheckEdgeLight, Palette::kMenuCheckEdgeDark);
        painter.setPen(Colour(Palette::kMenuText));
        painter.drawText(QRect(r.left() + 9, r.top(), r.width() - 9, r.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QString(QChar(0x221A)));
    }
    painter.restore();
}

void ZMenuEx::paintEvent(QPaintEvent* event) {
    if (!m_converted) {
        QMenu::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), Colour(Palette::kMenuFace));
    for (QAction* action : actions()) {
        const QRect r = actionGeometry(action);
        if (!action->isVisible() || r.isEmpty() || !event->rect().intersects(r)) continue;
        DrawItemInfo info{RecordOf(action), r, activeAction() == action, !action->isEnabled(),
                          action->isCheckable() && action->isChecked()};
        DrawItem(painter, info);
        // Has to follow DrawItem, which fills the whole item. In an item 100 pixels wide at x 0
        // the tip is at x 94 and the base at x 90.
        if (action->menu()) {
            // The system's own mark of an item that opens a submenu.
            const QPoint tip(r.right() - 5, r.center().y());
            const QPoint points[3] = {tip, tip + QPoint(-4, -4), tip + QPoint(-4, 4)};
            painter.setPen(Qt::NoPen);
            painter.setBrush(Colour(info.selected ? Palette::kMenuSelectionText : Palette::kMenuText));
            painter.drawPolygon(points, 3);
        }
    }
}
