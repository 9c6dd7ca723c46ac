/*
 * Every change of the text is checked after it has happened: KeepWithinLimit compares the text
 * with the last accepted one, removes the excess through a cursor and stores the result as the
 * base for the next comparison.
 */
#include "controls/CZNoteEdit.h"

#include <QTextCursor>

#include "controls/TextChange.h"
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
    // Removing the excess emits textChanged again; the flag stops that nested call from replacing
    // m_accepted halfway through.
    if (m_cutting) return;
    const QString text = toPlainText();
    if (Utf8Bytes(text) <= m_limit) {
        m_accepted = text;
        return;
    }
    const TextChange change = ChangeBetween(m_accepted, text);
    // Bytes of the unchanged start and end. With a limit of 10, 6 and 2 kept bytes leave 2 for the
    // insertion, so a 3-byte character is dropped whole.
    const size_t keptBytes = Utf8Bytes(text.left(change.head)) + Utf8Bytes(text.right(change.tail));

    qsizetype cutFrom = 0;
    qsizetype cutTo = text.size();
    if (keptBytes <= m_limit) {
        cutFrom = change.head + InsertedWithinUtf8Bytes(text, change, m_limit).size();
        cutTo = text.size() - change.tail;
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
