#include "simpletool/dialogs/CTypingLimit.h"

#include <QLineEdit>
#include <algorithm>

CTypingLimit::CTypingLimit(QLineEdit* edit, int limit) : QObject(edit), m_edit(edit), m_limit(limit) {
    m_before = edit->text();
    // textEdited (the operator's change) comes before textChanged; the text
    // is read from the edit since a cut changes it inside that signal.
    connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) { CutWhatWasTyped(text); });
    connect(edit, &QLineEdit::textChanged, this, [this] { m_before = m_edit->text(); });
}

void CTypingLimit::CutWhatWasTyped(const QString& text) {
    if (text.size() <= m_limit || text.size() <= m_before.size()) return;
    // What went in lies between the part left at the start and the part left
    // at the end (never inside a surrogate pair).
    const qsizetype most = std::min(text.size(), m_before.size());
    qsizetype head = 0;
    while (head < most && text[head] == m_before[head]) ++head;
    if (head > 0 && text[head - 1].isHighSurrogate()) --head;
    qsizetype tail = 0;
    while (tail < most - head && text[text.size() - 1 - tail] == m_before[m_before.size() - 1 - tail]) ++tail;
    if (tail > 0 && text[text.size() - tail].isLowSurrogate()) --tail;
    qsizetype room = std::max<qsizetype>(0, m_limit - head - tail);
    const qsizetype added = text.size() - head - tail;
    room = std::min(room, added);
    if (room > 0 && room < added && text[head + room - 1].isHighSurrogate()) --room;
    m_edit->setText(text.left(head + room) + text.right(tail));
    m_edit->setCursorPosition(static_cast<int>(head + room));
}
