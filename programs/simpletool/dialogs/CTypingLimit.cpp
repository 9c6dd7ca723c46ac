#include "simpletool/dialogs/CTypingLimit.h"

#include <QLineEdit>

#include "controls/TextChange.h"
#include "controls/Utf8Limit.h"

namespace {

size_t Utf8Bytes(const QString& text) { return static_cast<size_t>(text.toUtf8().size()); }

}  // namespace

CTypingLimit::CTypingLimit(QLineEdit* edit, size_t limit) : QObject(edit), m_edit(edit), m_limit(limit) {
    m_before = edit->text();
    // textEdited (the operator's change) comes before textChanged; the text
    // is read from the edit since a cut changes it inside that signal.
    connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) { CutWhatWasTyped(text); });
    connect(edit, &QLineEdit::textChanged, this, [this] { m_before = m_edit->text(); });
}

void CTypingLimit::CutWhatWasTyped(const QString& text) {
    if (Utf8Bytes(text) <= m_limit) return;
    const auto [head, tail] = ChangeBetween(m_before, text);
    const size_t kept = Utf8Bytes(text.left(head)) + Utf8Bytes(text.right(tail));
    const QString added = text.mid(head, text.size() - head - tail);
    const QString fits = TextWithinUtf8Bytes(added, kept < m_limit ? m_limit - kept : 0);
    m_edit->setText(text.left(head) + fits + text.right(tail));
    m_edit->setCursorPosition(static_cast<int>(head + fits.size()));
}
