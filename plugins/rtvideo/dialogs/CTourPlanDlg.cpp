/*
 * Lets the operator choose a stored tour, previews its entries and starts it. OnInitDialog fills
 * the combo box from the tour headers, and ShowTour follows the selection, listing the entries and
 * keeping the tour's dwell and stream level in members. Start combines those members with the
 * chosen window into a CTourRun and hands it to the owner's runner. ShowTour must therefore have
 * run for the current selection before Start. The tour file is only read here.
 */
#include "plugins/rtvideo/dialogs/CTourPlanDlg.h"

#include <QComboBox>
#include <QHeaderView>

#include "common/StringUtil.h"
#include "controls/CImgButton.h"
#include "controls/CZCheckBox.h"
#include "controls/CZComboBox.h"
#include "controls/CZListCtrl.h"
#include "controls/CZTransStatic.h"
#include "palette/LiveDialogPalette.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowMessages.h"
#include "plugins/rtvideo/dialogs/ITourDialogOwner.h"
#include "plugins/rtvideo/dialogs/TourDialogControls.h"
#include "plugins/rtvideo/models/CTourConfigFile.h"
#include "plugins/rtvideo/models/CTourRunner.h"

namespace {

constexpr int kTourLabel = 2236;

}  // namespace

CTourPlanDlg::CTourPlanDlg(ITourDialogOwner& owner, const std::string& tourFile, QWidget* parent)
    : CTourDialogBase(kTemplateId, owner, tourFile, 320, 330, parent) {}

CTourPlanDlg::~CTourPlanDlg() = default;

bool CTourPlanDlg::OnInitDialog() {
    CZCustomDlg::OnInitDialog();
    const std::wstring caption = m_owner.TourText("realtime", "cycle_plan");
    SetTourCaption(this, caption);
    const QRect area = GetClientArea();
    const int left = area.left() + 10, top = area.top() + 10;

    auto* label = new CZTransStatic(this);
    SetDlgCtrlID(label, kTourLabel);
    label->SetTextColor(Palette::kTourButtonHover);
    label->SetWindowText(QString::fromStdWString(caption));
    label->setGeometry(left, top + 3, 80, 18);
    auto* tours = new CZComboBox(this);
    SetDlgCtrlID(tours, kTours);
    tours->SetArrowImages("realtime\\cu_ptz_combobox.jpg", "realtime\\cu_sel_ptz_combobox.jpg");
    tours->setAccessibleName(QString::fromStdWString(caption));
    tours->setGeometry(left + 90, top, 200, 22);

    auto* list = new CZListCtrl(this);
    SetDlgCtrlID(list, kEntries);
    list->setColumnCount(2);
    list->setHeaderLabels({QString::fromStdWString(m_owner.TourText("alarm", "lt_no")),
                           QString::fromStdWString(m_owner.TourText("alarm", "lt_guname"))});
    list->setColumnWidth(0, 50);
    // The two columns take 250 of the list's 290 pixels, leaving 40 spare.
    list->setColumnWidth(1, 200);
    list->setRootIsDecorated(false);
    list->setAccessibleName(QString::fromStdWString(m_owner.TourText("alarm", "lt_guname")));
    list->setGeometry(left, top + 32, 290, 200);

    auto* all = new CZCheckBox(this);
    SetDlgCtrlID(all, kAllWindows);
    const std::wstring allText = m_owner.TourText("realtime", "tour_multiwnd");
    all->setText(QString::fromStdWString(allText));
    all->setAccessibleName(QString::fromStdWString(allText));
    all->setGeometry(left, top + 240, 290, 20);

    AddClosingButtons(kStart, m_owner.TourText("realtime", "preset_do"), QPoint(left + 60, top + 274));

    ShowCreatedControls(this);
    // A tour without a readable header is left out, so combo index and tour number can differ. If
    // tour 2 is missing, index 1 holds tour 3; the number therefore travels as item data.
    for (int tour = 1; tour <= kTourCount; ++tour) {
        TourNodeRecord header;
        std::string idPath, namePath;
        if (!m_file->ReadRecord(idPath, namePath, tour, kTourHeaderKey, header)) continue;
        tours->addItem(QString::fromStdString(TextFromField(header.name, sizeof header.name)), tour);
    }
    if (tours->count() > 0) tours->setCurrentIndex(0);
    ShowTour();
    // Connected after filling because QComboBox already signals an index change when its first
    // item is added. ShowTour would otherwise run inside the loop as well as from the explicit
    // call above.
    connect(tours, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) { ShowTour(); });
    CentreOverParent(this);
    return true;
}

// Tour numbers start at 1, which leaves 0 free to mean that nothing is chosen.
int CTourPlanDlg::ChosenTour() const {
    auto* tours = static_cast<QComboBox*>(GetDlgItem(this, kTours));
    return tours && tours->currentIndex() >= 0 ? tours->currentData().toInt() : 0;
}

void CTourPlanDlg::ShowTour() {
    auto* list = static_cast<CZListCtrl*>(GetDlgItem(this, kEntries));
    // Cleared before the early return, so no rows of an earlier tour remain when none is chosen.
    list->clear();
    const int tour = ChosenTour();
    if (tour <= 0) return;
    TourNodeRecord header;
    std::string idPath, namePath;
    if (m_file->ReadRecord(idPath, namePath, tour, kTourHeaderKey, header)) {
        // Kept as read from the header; the dwell is clamped only when Start builds the run.
        m_dwell = header.time;
        m_streamLevel = header.streamLevel;
    }
    int number = 0;
    m_file->EnumEntries(tour, [&](const TourNodeRecord& record, const std::string&, const std::string&) {
        // Constructing the item with the list as parent appends it and gives the list ownership.
        // Rows are numbered 1, 2, 3 in enumeration order, whatever keys the entries have in the
        // file.
        auto* row = new QTreeWidgetItem(list);
        row->setText(0, QString::number(++number));
        row->setText(1, QString::fromStdString(TextFromField(record.name, sizeof record.name)));
    });
}

void CTourPlanDlg::Start() {
    const int tour = ChosenTour();
    auto* list = static_cast<CZListCtrl*>(GetDlgItem(this, kEntries));
    // An empty list means there is nothing to play, so no run is built and the dialog simply
    // closes.
    if (tour > 0 && list->topLevelItemCount() > 0) {
        const bool allWindows = static_cast<CZCheckBox*>(GetDlgItem(this, kAllWindows))->GetCheck() != 0;
        const int window = allWindows ? kAllTourWindows : m_owner.SelectedWindow();
        const std::string name = static_cast<QComboBox*>(GetDlgItem(this, kTours))->currentText().toStdString();
        // The window is either the all-windows constant or the selected index. A stored dwell of 3
        // reaches the run as 5.
        auto run = std::make_unique<CTourRun>(m_owner.TourView(), window, name, ClampTourDwell(m_dwell), m_streamLevel);
        // The entries are enumerated again because the list rows hold only a number and a name,
        // while the run needs the full record and both paths.
        m_file->EnumEntries(tour, [&](const TourNodeRecord& record, const std::string& idPath,
                                      const std::string& namePath) { run->AddEntry(record, idPath, namePath); });
        // A negative selected window blocks the start, but the check is skipped for all windows,
        // where the value is a constant rather than an index. The runner takes ownership, so run
        // must not be used after this call.
        if (run->EntryCount() > 0 && (allWindows || window >= 0)) m_owner.TourRunner().Start(window, std::move(run));
    }
    EndDialog(IDOK);
}

LRESULT CTourPlanDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        switch (LOWORD(wParam)) {
        case kStart:
            Start();
            return 0;
        // Cancel and other commands fall through to CTourDialogBase, which closes the dialog for
        // kCancel.
        default:
            break;
        }
    }
    return CTourDialogBase::WindowProc(msg, wParam, lParam);
}
