#pragma once
// The cameras the matrix keyboard calls by number (1..999): the device tree
// on the left, the list in key-number order on the right. Cameras are added
// from the tree (a camera, a device's cameras, an area's cameras), moved,
// renumbered in place, given a stream level, removed or cleared; OK saves the
// whole list to the CMS, and a refusal keeps the dialog open with the reason.
// The list is read on the dialog's worker (a page per hundred numbers), the
// list saying so meanwhile and its buttons and OK waiting for it; closing
// drops the read. A list cut short says so under it.
#include <QString>
#include <string>
#include <vector>

#include "controls/CZPublicDlg.h"
#include "platform/ui/UiWorker.h"
#include "plugins/kit/TableSession.h"
#include "plugins/tvwall/models/CKeyNumberList.h"

class CZCheckBox;
class CZComboBox;
class CZEdit;
class CZListCtrl;
class CZTransStatic;
class IWallView;
class IZNodeTree;

class CMKeyboardCfgDlg : public CZPublicDlg {
public:
    static constexpr int kTemplateId = 10001;
    static constexpr int kUpId = 10004, kDownId = 10005, kAddId = 10006, kDeleteId = 10007, kClearId = 10008;
    static constexpr int kListId = 10009;
    static constexpr int kShowKeyIdsId = 10029;
    static constexpr int kTreeId = 8001, kNumberEditId = 8002, kLevelComboId = 8003;

    CMKeyboardCfgDlg(IWallView& view, const TableSession& session, bool showKeyNumbers, QWidget* parent);
    ~CMKeyboardCfgDlg() override;

    bool OnInitDialog() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The list buttons and OK (true when saved and closed).
    void OnAdd();
    void OnUp();
    void OnDown();
    void OnDelete();
    void OnClear();
    bool OnSave();
    // In-place editing of a row's number (column 0) or level (column 2).
    void EditCell(int row, int column);
    void Commit();

    const CKeyNumberList& List() const { return m_list; }
    // The list is still being read.
    bool Loading() const { return m_loading; }
    // What the dialog says under a list that was cut short (empty otherwise).
    QString IncompleteText() const;
    CZListCtrl* ListCtrl() const { return m_listCtrl; }
    CZEdit* NumberEdit() const { return m_numberEdit; }
    IZNodeTree* Tree() const { return m_tree; }
    bool ShowKeyNumbers() const;

private:
    std::wstring Text(const char* section, const char* key) const;
    // Reads the list on the worker; the list shows the loading row meanwhile.
    void Load();
    void ShowLoaded(const std::vector<ST_GUID_KEY_INFO>& rows, bool cut);
    void EnableEditing(bool enable);
    void Rebuild(int selected);
    int SelectedRow() const;
    void AddNode(const NodeInfo& node);

    IWallView& m_view;
    TableSession m_session;
    bool m_showKeyNumbers;
    CKeyNumberList m_list;
    IZNodeTree* m_tree = nullptr;
    CZListCtrl* m_listCtrl = nullptr;
    CZEdit* m_numberEdit = nullptr;
    CZComboBox* m_levelCombo = nullptr;
    CZCheckBox* m_showKeyIds = nullptr;
    CZTransStatic* m_incomplete = nullptr;
    int m_editRow = -1;
    bool m_loading = false;
    CUiWorker m_worker;  // last: it goes first and drops a read under way
};
