#include "simpletool/dialogs/CTypingLimit.h"

#include <QLineEdit>

#include "controls/TextChange.h"
#include "controls/Utf8Limit.h"

CTypingLimit::CTypingLimit(QLineEdit* edit, size_t limit) : QObject(edit), m_edit(edit), m_limit(limit) {
    m_before = edit->text();
    // textEdited (the operator's change) comes before textChanged; the text
    // is read from the edit since a cut changes it inside that signal.
    connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) { CutWhatWasTyped(text); });
    connect(edit, &QLineEdit::textChanged, this, [this] { m_before = m_edit->text(); });
}

void CTypingLimit::CutWhatWasTyped(const QString& text) {
    if (Utf8Bytes(text) <= m_limit) return;
    const TextChange change = ChangeBetween(m_before, text);
    const QString fits = InsertedWithinUtf8Bytes(text, change, m_limit);
    m_edit->setText(text.left(change.head) + fits + text.right(change.tail));
    m_edit->setCursorPosition(static_cast<int>(change.head + fits.size()));
}
