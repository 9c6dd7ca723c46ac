#pragma once
// The small floating window the e-map draws a channel's map into. The map's
// own drawing and refresh belong to the e-map; this window carries the caption
// naming the map and keeps a copy of the drawn map, which it paints again.
#include <QDialog>
#include <QImage>
#include <string>

class CMapMiniatureDlg : public QDialog {
public:
    explicit CMapMiniatureDlg(QWidget* parent);
    // prefix + " - area[map]"; area and map are UTF-8.
    void SetCaption(const std::wstring& prefix, const std::string& areaName, const std::string& mapName);
    // Replaces the snapshot by a copy of what the window shows now.
    void TakeSnapshot();
    const QImage& Snapshot() const { return m_snapshot; }

    // Shown for a preview request: the window counts as open again.
    void Open();
    // Closed by the operator (close button or Esc) since the last Open: the
    // window stays away when the live tab is shown again.
    bool ClosedByOperator() const { return m_closedByOperator; }

    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Closed();

    QImage m_snapshot;
    bool m_closedByOperator = false;
};
