#include "controls/CZNoteEdit.h"

#include <QTextCursor>
#include <algorithm>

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
    // What the change put in lies between the part it left at the start and
    // the part it left at the end (never inside a surrogate pair).
    const qsizetype most = std::min(text.size(), m_accepted.size());
    qsizetype head = 0;
    while (head < most && text[head] == m_accepted[head]) ++head;
    if (head > 0 && text[head - 1].isHighSurrogate()) --head;
    qsizetype tail = 0;
    while (tail < most - head && text[text.size() - 1 - tail] == m_accepted[m_accepted.size() - 1 - tail]) ++tail;
    if (tail > 0 && text[text.size() - tail].isLowSurrogate()) --tail;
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
