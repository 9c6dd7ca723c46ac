/*
 * Tells an untouched field from an edited one by comparing the texts as QString, so bytes that the
 * UTF-8 conversion replaces do not count as a change.
 */
#include "simpletool/dialogs/FieldText.h"

#include <QLineEdit>

std::string FieldText(const QLineEdit& edit, const std::string& listed) {
    const QString text = edit.text();
    if (text == QString::fromStdString(listed)) return listed;
    return text.trimmed().toStdString();
}
