#include "controls/CZNoteEdit.h"

#include <QTextCursor>
#include <algorithm>

#include "controls/Utf8Limit.h"

CZNoteEdit::CZNoteEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { KeepWithinLimit(); });
}

void CZNoteEdit::SetLimitBytes(size_t limit) {
    m_limit = limit;
    KeepWithinLimit();
}

void CZNoteEdit::KeepWithinLimit() {
    if (m_cutting) return;
    const QString text = toPlainText();
    const QString kept = TextWithinUtf8Bytes(text, m_limit);
    if (kept.size() == text.size()) return;
    const int caret = textCursor().position();
    m_cutting = true;
    setPlainText(kept);
    m_cutting = false;
    QTextCursor cursor = textCursor();
    cursor.setPosition(std::min(caret, static_cast<int>(kept.size())));
    setTextCursor(cursor);
}
