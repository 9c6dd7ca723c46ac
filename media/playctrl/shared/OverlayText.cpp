/*
 * Decodes text as GBK, and as Latin-1 when that codec is missing or finds invalid bytes.
 */
#include "playctrl/shared/OverlayText.h"

#include <QString>
#include <QStringDecoder>

QString NarrowText(const char* text, size_t length) {
    QStringDecoder gbk("GBK");
    if (gbk.isValid()) {
        QString decoded = gbk.decode(QByteArrayView(text, qsizetype(length)));
        if (!gbk.hasError()) return decoded;
    }
    return QString::fromLatin1(text, qsizetype(length));
}
