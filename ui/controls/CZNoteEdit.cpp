#include "controls/CZNoteEdit.h"

#include <QTextCursor>
#include <algorithm>

#include "controls/TextChange.h"
#include "controls/Utf8Limit.h"

namespace {

size_t Utf8Bytes(const QString& text) { return static_cast<size_t>(text.toUtf8().size()); }

}  // namespace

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
    if (Utf8Bytes(text) <= m_limit) {
        m_accepted = text;
        return;
    }
    const auto [head, tail] = ChangeBetween(m_accepted, text);
    const size_t keptBytes = Utf8Bytes(text.left(head)) + Utf8Bytes(text.right(tail));

    qsizetype cutFrom = 0;
    qsizetype cutTo = text.size();
    if (keptBytes <= m_limit) {
        const QString added = text.mid(head, text.size() - head - tail);
        cutFrom = head + TextWithinUtf8Bytes(added, m_limit - keptBytes).size();
        cutTo = text.size() - tail;
    } else {
        // The limit went below what the note already held: its end goes.
        cutFrom = TextWithinUtf8Bytes(text, m_limit).size();
    }
    m_cutting = true;
    QTextCursor cursor(document());
    cursor.joinPreviousEditBlock();  // one undo step with the typing
    cursor.setPosition(static_cast<int>(cutFrom));
    cursor.setPosition(static_cast<int>(cutTo), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
    m_cutting = false;
    m_accepted = toPlainText();
    QTextCursor caret = textCursor();
    caret.setPosition(static_cast<int>(cutFrom));
    setTextCursor(caret);
}
