#include "plugins/rtvideo/view/CMapMiniatureDlg.h"

#include "platform/ui/DialogItems.h"

CMapMiniatureDlg::CMapMiniatureDlg(QWidget* parent) : QDialog(parent) {
    setModal(false);
    resize(320, 240);
}

void CMapMiniatureDlg::SetCaption(const std::wstring& prefix, const std::string& areaName, const std::string& mapName) {
    setWindowTitle(
        QString::fromStdWString(prefix) +
        QStringLiteral(" - %1[%2]").arg(QString::fromUtf8(areaName.c_str()), QString::fromUtf8(mapName.c_str())));
}
