#pragma once
// The tour configuration dialog: the four tours of the tour file in a tree,
// filled from the device tree (channels, a device's channels, an area's or a
// domain's channels), ordered, removed, renamed and given a dwell time and a
// stream level. Changes live in memory until OK saves the file.
#include <memory>
#include <string>

#include "plugins/rtvideo/dialogs/CTourDialogBase.h"
#include "plugins/rtvideo/models/TourEntryBuilder.h"

class CZTreeCtrl;
class ITourDialogOwner;

class IZNodeTree;
class QTreeWidgetItem;

class CTourCfgDlg : public CTourDialogBase {
public:
    static constexpr int kTemplateId = 2050;
    static constexpr int kDeviceTree = 7001;
    static constexpr int kTourTree = 7002;
    static constexpr int kUp = 2197;
    static constexpr int kDown = 2198;
    static constexpr int kAdd = 2107;
    static constexpr int kRemove = 2143;
    static constexpr int kClear = 2144;
    static constexpr int kOk = 2145;
    static constexpr int kCmdTourParams = 32867;
    static constexpr int kCmdRename = 32869;
    static constexpr int kTourNameLimit = 21;

    // With `nodes` null the dialog makes its own device tree over the owner's session.
    CTourCfgDlg(ITourDialogOwner& owner, const std::string& tourFile, QWidget* parent,
                std::unique_ptr<ITourNodeSource> nodes = nullptr);
    ~CTourCfgDlg() override;

    bool OnInitDialog() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Adds what the node stands for to the selected tour (tour 1 when the root or nothing is selected).
    void AddNode(const NodeInfo& node);
    void RemoveSelected();
    void ClearAll();
    void MoveSelected(bool up);
    // A new name for the tour's header; false when nothing was written.
    bool RenameTour(int tour, const QString& name);
    // The tour's dwell time and stream level, as the tour parameter dialog returns them.
    void SetTourParams(int tour, int dwell, int streamLevel);

    CZTreeCtrl* TourTree() const { return m_tours; }
    QTreeWidgetItem* TourItem(int tour) const;
    CTourConfigFile& File() { return *m_file; }

private:
    void LoadTours();
    void AddChannelEntry(QTreeWidgetItem* tourItem, int tour, const struct TourEntry& entry);
    int TourOf(QTreeWidgetItem* item) const;
    void ShowContextMenu(const QPoint& at);
    void OpenTourParams(int tour);
    void WriteDefaultHeader(int tour);
    void OnItemRenamed(QTreeWidgetItem* item);

    std::unique_ptr<ITourNodeSource> m_nodes;
    IZNodeTree* m_deviceTree = nullptr;
    CZTreeCtrl* m_tours = nullptr;
    QTreeWidgetItem* m_root = nullptr;
    int m_dwell = 10;
    int m_streamLevel = 0;
    bool m_filling = false;  // items change without the operator
};
