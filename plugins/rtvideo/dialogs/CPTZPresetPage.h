#pragma once
// The cruise page of the PTZ dialog: the cruises stored for the selected
// window's camera, run, stopped, deleted, added and edited through the
// cruise requests of the PTZ interface.
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/ui/MessageHandler.h"
#include "plugins/rtvideo/models/CruiseSet.h"
#include "plugins/rtvideo/models/PresetMap.h"
#include "plugins/rtvideo/models/PtzChannelRequest.h"

class CPTZCruiseDlg;
class CImgButton;
class CZListCtrl;
class IZLanguage;

constexpr int kCruisePageId = 2034;
constexpr int kCruiseListPresets = 16;
constexpr int kCruiseGetSet = 32;
constexpr int kCruiseGetWay = 33;
constexpr int kCruiseAdd = 34;
constexpr int kCruiseModify = 35;
constexpr int kCruiseSetAction = 36;
constexpr int kCruiseRun = 22;
constexpr int kCruiseStop = 23;
constexpr int kCruiseDelete = 24;
constexpr unsigned kCmdEditCruise = 32842;
constexpr unsigned kCmdDeleteCruise = 32843;

class CPTZPresetPage : public QWidget, public IMessageHandler {
public:
    CPTZPresetPage(IZLanguage* language, IVideoPlayWnd* playWnd, PtzSession session, QWidget* parent);
    ~CPTZPresetPage() override;

    int SetChannel(const ZPlayChannelInfo* channel);
    // One cruise request (codes above); `way` for 33 to 35, `number` and `action` for 36. 1 on success.
    int RequestCruise(int code, CruiseWay* way, int number = 0, int action = 0);
    // The editor's OK: adds (34) or modifies (35) the cruise, then keeps the set and list in step.
    int SaveCruise(int mode, CruiseWay way);
    // The cruise from the set when its points are known, else from the device.
    int FindCruise(CruiseWay* way, int number);
    // Run (22), stop (23) or delete (24) the cruise of the selected row.
    void OnCruiseAction(int action);

    // Add (2191): the editor for a new cruise, or the message that all 16 exist.
    void OnAdd();
    // Edit (32842): the editor for the cruise of a row.
    void OnEdit(int row);
    void SetOpenEditor(CPTZCruiseDlg* editor) { m_editor = editor; }
    // A key of section "realtime" shown in the live view's message box (formatted with 16 for cruise_way_max).
    void ShowMessage(const wchar_t* key);
    void SetMessageBox(std::function<void(const wchar_t* key)> show) { m_messageBox = std::move(show); }
    // Test seam: what happens to an editor instead of running it modally.
    void SetEditorHook(std::function<void(CPTZCruiseDlg&)> hook) { m_editorHook = std::move(hook); }

    void FillList();
    CZListCtrl* List() const { return m_list.get(); }
    const CCruiseSet& Cruises() const { return m_cruises; }
    const ZPlayChannelInfo& SavedChannel() const { return m_saved; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int SelectedNumber() const;
    void SetRowName(int number, const std::string& name);
    void RunEditor(int mode, int number);
    void ShowRowMenu(const QPoint& at);

    IZLanguage* m_language;
    CPtzRequester m_requester;
    CCruiseSet m_cruises;
    CPresetMap m_presets;
    ZPlayChannelInfo m_saved{};
    bool m_loaded = false;
    std::unique_ptr<CZListCtrl> m_list;
    std::unique_ptr<CImgButton> m_add, m_run, m_stop;
    CPTZCruiseDlg* m_editor = nullptr;
    std::function<void(const wchar_t* key)> m_messageBox;
    std::function<void(CPTZCruiseDlg&)> m_editorHook;
};
