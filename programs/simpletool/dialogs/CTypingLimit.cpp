#include "simpletool/dialogs/CTypingLimit.h"

#include <QLineEdit>
#include <algorithm>

#include "controls/TextChange.h"

CTypingLimit::CTypingLimit(QLineEdit* edit, int limit) : QObject(edit), m_edit(edit), m_limit(limit) {
    m_before = edit->text();
    // textEdited (the operator's change) comes before textChanged; the text
    // is read from the edit since a cut changes it inside that signal.
    connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) { CutWhatWasTyped(text); });
    connect(edit, &QLineEdit::textChanged, this, [this] { m_before = m_edit->text(); });
}

void CTypingLimit::CutWhatWasTyped(const QString& text) {
    if (text.size() <= m_limit) return;
    const auto [head, tail] = ChangeBetween(m_before, text);
    const qsizetype added = text.size() - head - tail;
    qsizetype room = std::max<qsizetype>(0, m_limit - head - tail);
    if (added <= room) return;
    if (room > 0 && text[head + room - 1].isHighSurrogate()) --room;
    m_edit->setText(text.left(head + room) + text.right(tail));
    m_edit->setCursorPosition(static_cast<int>(head + room));
}
