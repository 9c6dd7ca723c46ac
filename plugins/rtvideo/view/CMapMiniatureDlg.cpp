#include "plugins/rtvideo/view/CMapMiniatureDlg.h"

#include <QCloseEvent>
#include <QPainter>

namespace {
// The map's drawing area; the window manager adds the frame and the caption.
constexpr int kMapWidth = 486;
constexpr int kMapHeight = 339;
}  // namespace

CMapMiniatureDlg::CMapMiniatureDlg(QWidget* parent) : QDialog(parent) {
    setModal(false);
    resize(kMapWidth, kMapHeight);
    move(0, 0);  // until the live view centres it over itself
}

void CMapMiniatureDlg::SetCaption(const std::wstring& prefix, const std::string& areaName, const std::string& mapName) {
    setWindowTitle(
        QString::fromStdWString(prefix) +
        QStringLiteral(" - %1[%2]").arg(QString::fromUtf8(areaName.c_str()), QString::fromUtf8(mapName.c_str())));
}

void CMapMiniatureDlg::TakeSnapshot() {
    m_snapshot = QImage();  // the copy shows what is drawn now, not the old snapshot
    m_snapshot = grab().toImage();
}

void CMapMiniatureDlg::Open() {
    m_closedByOperator = false;
    show();
}

void CMapMiniatureDlg::reject() {
    Closed();
    QDialog::reject();
}

void CMapMiniatureDlg::paintEvent(QPaintEvent*) {
    if (m_snapshot.isNull()) return;  // nothing until the first snapshot
    QPainter painter(this);
    painter.drawImage(rect(), m_snapshot);
}

void CMapMiniatureDlg::closeEvent(QCloseEvent* event) {
    Closed();
    QDialog::closeEvent(event);
}

void CMapMiniatureDlg::Closed() {
    m_closedByOperator = true;
    m_snapshot = QImage();
}
