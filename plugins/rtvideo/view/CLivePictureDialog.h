#pragma once
// The live view's picture-parameter dialog (button 3330): bound to the
// selected window's channel and, when the device gives it, its capability
// record; it follows the selected window and lets go of a channel whose
// window is about to play another.
#include <memory>

#include "device/config/DeviceAbilityCache.h"
#include "playwnd/ZPlayChannelInfo.h"

class CImageParamDlg;
class ILivePictureView;

class CLivePictureDialog {
public:
    // What the dialog was bound to when button 3330 opened it.
    struct Binding {
        bool bound = false;  // a channel was bound
        ZPlayChannelInfo channel{};
        bool hasAbility = false;
        DeviceAbilityRecord ability{};
    };

    explicit CLivePictureDialog(ILivePictureView& view);
    ~CLivePictureDialog();
    CLivePictureDialog(const CLivePictureDialog&) = delete;
    CLivePictureDialog& operator=(const CLivePictureDialog&) = delete;

    // Button 3330: for the picture right, bound to the selected window.
    void Open();
    // Tells an open dialog which window is selected now, or (-1) that windows closed.
    void TellSelection(int index);
    // Windows stopped: the binding follows no channel now.
    void Unbind();
    // A close is a cancel: nothing of the old channel reaches a new one.
    void Cancel();
    // The dialog goes (the view's closing).
    void Close();

    const Binding& Params() const { return m_binding; }
    CImageParamDlg* Dialog() const { return m_dialog.get(); }

private:
    void Show();

    ILivePictureView& m_view;
    Binding m_binding;
    std::unique_ptr<CImageParamDlg> m_dialog;
};
