#pragma once
// The preset window beside the PTZ dialog: the presets of the selected
// window's camera, stored, deleted and called through SetPresetPoint.
#include <functional>
#include <memory>

#include "controls/CZPublicDlg.h"
#include "plugins/rtvideo/models/PresetMap.h"
#include "plugins/rtvideo/models/PtzChannelRequest.h"

class CZComboBox;
class CZEdit;
class CZListCtrl;
class CZTransStatic;
class IZLanguage;

constexpr int kPresetWindowId = 2040;
constexpr int kPresetActionSet = 10;
constexpr int kPresetActionCall = 11;
constexpr int kPresetActionDelete = 12;
constexpr int kPresetListRequest = 16;
constexpr int kPresetSetRequest = 17;

class CPTZPresetExPage : public CZPublicDlg {
public:
    // (text key of section "realtime", caption key of section "public", style): the live view's message box.
    using MessageBox = std::function<void(const wchar_t* key)>;

    CPTZPresetExPage(IZLanguage* language, IVideoPlayWnd* playWnd, PtzSession session, QWidget* parent);
    ~CPTZPresetExPage() override;

    void SetMessageBox(MessageBox show) { m_messageBox = std::move(show); }
    int SetChannel(const ZPlayChannelInfo* channel);
    // 16 lists the presets; 17 sends SetPresetPoint with the action and row. 1 when it succeeded.
    int RequestPresets(int operation, const PresetPoint* row, int action);

    void OnStore();
    void OnDelete();
    void OnCall();
    void OnRowClicked(int row);

    bool OnInitDialog() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    CZListCtrl* List() const { return m_list.get(); }
    CZComboBox* NumberBox() const { return m_number.get(); }
    CZEdit* NameEdit() const { return m_name.get(); }
    const ZPlayChannelInfo& SavedChannel() const { return m_saved; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ClearList();
    void AppendRow(const PresetPoint& point);
    int SelectedNumber() const;
    // SetPresetPoint with the action for the selected number's row; false when not sent or refused.
    bool SendKnownPreset(int action);
    void Show(const wchar_t* key);
    std::wstring Text(const wchar_t* section, const wchar_t* key) const;

    IZLanguage* m_language;
    CPtzRequester m_requester;
    CPresetMap m_presets;
    ZPlayChannelInfo m_saved{};
    MessageBox m_messageBox;
    std::unique_ptr<CZListCtrl> m_list;
    std::unique_ptr<CZComboBox> m_number;
    std::unique_ptr<CZEdit> m_name;
    std::unique_ptr<CZTransStatic> m_numberLabel, m_nameLabel;
    std::unique_ptr<CImgButton> m_store, m_delete, m_call;
};
