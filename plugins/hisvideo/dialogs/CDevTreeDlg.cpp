/*
 * Lays a refresh button over a device tree framed by four border pictures. TreeRect works out the
 * tree's place from the button's height and the borders' sizes; LayoutChildren applies it on every
 * resize, and paintEvent tiles the borders around it. Mouse presses and moves share one hit test
 * for the window's edges. Notices of the tree and the button's command both come in through
 * WindowProc, from where a selected channel goes on to the search panel.
 */
#include "plugins/hisvideo/dialogs/CDevTreeDlg.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>

#include "controls/CImgButton.h"
#include "controls/SkinImage.h"
#include "controls/SkinLook.h"
#include "language/IZLanguage.h"
#include "nodetree/IZNodeTree.h"
#include "palette/RecordSearchPalette.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/WindowResize.h"
#include "plugins/api/UserRights.h"
#include "plugins/hisvideo/dialogs/CVideoDevDlg.h"
#include "plugins/hisvideo/dialogs/IHisView.h"
#include "plugins/hisvideo/models/DevTreeGeometry.h"

namespace {

constexpr int kMinimumClientSide = 60;

}  // namespace

CDevTreeDlg::CDevTreeDlg(IHisView& view, QWidget* parent, CVideoDevDlg* searchPanel, IZNodeTree* tree)
    : CZPublicDlg(kTemplateId, parent),
      m_view(view),
      m_searchPanel(searchPanel),
      m_tree(tree ? tree : ZevoCreateNodeTree()) {
    // The borders are loaded before anything is laid out, since their sizes are the tree's
    // margins.
    LoadSkinImage("realtime\\cu_tree_left_border.jpg", m_left);
    LoadSkinImage("realtime\\cu_tree_top.jpg", m_top);
    LoadSkinImage("realtime\\cu_tree_bottom.jpg", m_bottom);
    LoadSkinImage("realtime\\cu_tree_right.jpg", m_right);
    // The view may have no language yet; the texts are then empty.
    IZLanguage* language = m_view.Language();
    SetCaptionText(QString::fromStdWString(language ? language->GetText(L"history", L"devlist") : std::wstring()));

    m_refresh = new CImgButton(12, this);
    SetDlgCtrlID(m_refresh, IDC_DEVTREE_REFRESH);
    m_refresh->SetImages("realtime\\cu_update_dev.jpg", "realtime\\cu_sel_update_dev.jpg");
    const std::wstring refreshName = language ? language->GetText(L"realtime", L"refresh") : std::wstring();
    m_refresh->setToolTip(QString::fromStdWString(refreshName));
    m_refresh->setAccessibleName(QString::fromStdWString(refreshName));

    if (m_tree) {
        m_tree->SetBackColor(Palette::kDeviceTreeBack);
        const RECT empty{0, 0, 0, 0};
        // Create returns 0 on success. The empty rectangle is enough here, as LayoutChildren at
        // the end of the constructor gives the tree its real place.
        if (m_tree->Create(WindowHandle(this), &empty, IDC_DEVTREE_TREE) == 0) {
            m_tree->SetNotifyWindow(WindowHandle(this));
            // The tree is named as its window, for assistive tools.
            const QString name = QString::fromStdWString(language ? language->GetText(L"history", L"devlist") : L"");
            if (QWidget* tree = WidgetFromHandle(m_tree->GetHwnd())) {
                for (QAbstractItemView* view : tree->findChildren<QAbstractItemView*>()) view->setAccessibleName(name);
            }
        }
    }
    // The frame's margins are added so that the client area itself never gets below 60 by 60:
    // margins of 4 on the left and right make the least width 68.
    setMinimumSize(kMinimumClientSide + Skin().FrameMargins().left() + Skin().FrameMargins().right(),
                   kMinimumClientSide + Skin().FrameMargins().top() + Skin().FrameMargins().bottom());
    // Without tracking, Qt sends moves only while a button is held, and the cursor would not
    // change over the edges.
    setMouseTracking(true);
    LayoutChildren();
}

bool CDevTreeDlg::OnInitDialog() {
    CZPublicDlg::OnInitDialog();
    // The window picks and closes nothing: its OK and Cancel stay hidden.
    OkButton().hide();
    CancelButton().hide();
    LayoutChildren();
    return true;
}

// With a client area of 200x300 at the origin, a button 20 high, side borders 5 wide, a top border
// of 4 and a bottom one of 6, the tree lies at (5, 24) and measures 190x270.
QRect CDevTreeDlg::TreeRect() const {
    const QRect client = GetClientArea();
    const int buttonHeight = m_refresh ? m_refresh->height() : 0;
    return QRect(client.left() + m_left.width(), client.top() + buttonHeight + m_top.height(),
                 client.width() - m_left.width() - m_right.width(),
                 client.height() - buttonHeight - m_top.height() - m_bottom.height());
}

void CDevTreeDlg::LayoutChildren() {
    const QRect client = GetClientArea();
    if (m_refresh) {
        // The button is sized first because TreeRect reads its height.
        m_refresh->setGeometry(client.left(), client.top(), m_refresh->GetImageWidth(), m_refresh->GetImageHeight());
        m_refresh->show();
    }
    QWidget* tree = m_tree ? WidgetFromHandle(m_tree->GetHwnd()) : nullptr;
    if (tree) tree->setGeometry(TreeRect());
}

void CDevTreeDlg::resizeEvent(QResizeEvent* event) {
    CZPublicDlg::resizeEvent(event);
    LayoutChildren();
}

void CDevTreeDlg::paintEvent(QPaintEvent* event) {
    CZPublicDlg::paintEvent(event);
    QPainter painter(this);
    const QRect client = GetClientArea();
    painter.fillRect(client, ToQColor(Palette::kDeviceTreeWindowFace));
    const int top = client.top() + (m_refresh ? m_refresh->height() : 0);
    // QRect's bottom and right are the last pixels inside, so one is added to get the edges just
    // past them.
    const int bottom = client.bottom() + 1;
    const int right = client.right() + 1;
    TileDown(painter, m_left, client.left(), top, bottom);
    TileAcross(painter, m_top, top, client.left() + m_left.width(), right - m_right.width());
    TileDown(painter, m_right, right - m_right.width(), top, bottom);
    TileAcross(painter, m_bottom, bottom - m_bottom.height(), client.left() + m_left.width(), right - m_right.width());
}

int CDevTreeDlg::HitAt(const QPoint& point) const {
    return DevTreeHitTest(width(), height(), Skin().title.height(), point.x(), point.y(), isMaximized());
}

void CDevTreeDlg::mousePressEvent(QMouseEvent* event) {
    const Qt::Edges edges = EdgesOfHit(HitAt(event->position().toPoint()));
    // A press that starts no resize goes on to the base dialog.
    if (event->button() == Qt::LeftButton && StartWindowResize(this, edges, event->globalPosition().toPoint())) {
        return;
    }
    CZPublicDlg::mousePressEvent(event);
}

void CDevTreeDlg::mouseMoveEvent(QMouseEvent* event) {
    // During a resize the cursor is left as it is.
    if (IsResizingItself(this)) return;
    setCursor(CursorOfHit(HitAt(event->position().toPoint())));
    CZPublicDlg::mouseMoveEvent(event);
}

// The start of a drag is answered with 0, other notices with the result they carry. The channel's
// parent node is taken as its device. Without the playback right a selection stays in the tree and
// does not reach the search panel.
LRESULT CDevTreeDlg::OnTreeNotify(NodeTreeNotify* notify) {
    if (!notify || notify->event == kNodeTreeBeginDrag) return 0;
    if (notify->event == kNodeTreeSelect && notify->node.kind == kNodeVideoChannel && m_tree &&
        m_view.CheckRight(kRightPlayback)) {
        NodeInfo device{};
        m_tree->GetNodeInfo(m_tree->GetParentId(notify->node.nodeId), &device);
        if (m_searchPanel) m_searchPanel->SetChannel(device, notify->node);
    }
    return notify->result;
}

// The tree's notice travels as a pointer in wParam.
LRESULT CDevTreeDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NODETREE_NOTIFY) return OnTreeNotify(reinterpret_cast<NodeTreeNotify*>(wParam));
    if (msg == WM_COMMAND && LOWORD(wParam) == IDC_DEVTREE_REFRESH) {
        // Before the view is initialised, or without a tree window, the command is taken but
        // reloads nothing.
        if (m_view.IsInitialised() && m_tree && m_tree->GetHwnd()) m_tree->Reload();
        return 0;
    }
    return CZPublicDlg::WindowProc(msg, wParam, lParam);
}
