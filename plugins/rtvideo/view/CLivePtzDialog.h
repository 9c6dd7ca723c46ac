#pragma once
// The live view's PTZ dialog: opened from the bottom bar (3329) and the
// context menu for a user with the PTZ right, bound to the selected window,
// and following the table's visibility and enabled state.
#include <cstdint>
#include <memory>

class CPTZControlExDlg;
class ILivePtzView;

class CLivePtzDialog {
public:
    explicit CLivePtzDialog(ILivePtzView& view);
    ~CLivePtzDialog();
    CLivePtzDialog(const CLivePtzDialog&) = delete;
    CLivePtzDialog& operator=(const CLivePtzDialog&) = delete;

    void Open();
    // The selected window changed.
    void TellSelection(int index);
    // Stopped windows leave the dialog without a channel.
    void StopChannels();
    // Its window is about to play another channel: the dialog lets go of the old one.
    void Cancel();
    // The dialog and its preset window follow the table's visibility and enabled state.
    void Show(intptr_t value);
    void Enable(intptr_t value);
    // The dialog goes; it is made again on the next use.
    void Close();

    CPTZControlExDlg* Dialog() const { return m_dialog.get(); }

private:
    ILivePtzView& m_view;
    std::unique_ptr<CPTZControlExDlg> m_dialog;
};
