#pragma once
// Draws a picture of the map into another window once: on that window's next
// paint, which is the snapshot its owner takes right after asking for the
// preview. The painter then goes; it goes too with its parent (the map
// manager), so nothing of this plug-in stays behind on the other window.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>

class CMapPreviewPainter : public QObject {
public:
    CMapPreviewPainter(QWidget* target, QImage picture, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_target;
    QImage m_picture;
    bool m_painted = false;
};
