#pragma once
// The live view's e-map preview (menu 32825): the channel of the clicked
// window is looked up on the maps, handed to the e-map table through the
// host, and its map shown in a small miniature window.
#include <cstdint>
#include <memory>

class CMapMiniatureDlg;
class ILiveMapPreviewView;
class QWidget;

class CLiveMapPreview {
public:
    explicit CLiveMapPreview(ILiveMapPreviewView& view);
    ~CLiveMapPreview();
    CLiveMapPreview(const CLiveMapPreview&) = delete;
    CLiveMapPreview& operator=(const CLiveMapPreview&) = delete;

    // For the e-map right, the channel of window `index`.
    void Open(int index);
    // The miniature follows the table's visibility (one the operator closed
    // stays closed) and enabled state.
    void OnTableVisibility(intptr_t value);
    void OnTableEnable(intptr_t value);
    // The miniature goes; it is made again on the next use.
    void Close();

    QWidget* Miniature() const;

private:
    ILiveMapPreviewView& m_view;
    std::unique_ptr<CMapMiniatureDlg> m_miniature;
};
