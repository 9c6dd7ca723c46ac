#pragma once
// The small floating window the e-map draws a channel's map into. The map's
// own drawing and refresh belong to the e-map; this window only carries the
// caption naming the map.
#include <QDialog>
#include <string>

constexpr int kMapMiniatureTemplate = 2046;

class CMapMiniatureDlg : public QDialog {
public:
    explicit CMapMiniatureDlg(QWidget* parent);
    // prefix + " - area[map]"; area and map are UTF-8.
    void SetCaption(const std::wstring& prefix, const std::string& areaName, const std::string& mapName);
};
