#include "controls/CZEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <cwchar>

const wchar_t CZEdit::kRefusedCharacters[] = L"~!@#$%^&*();\"'\\/><+";

CZEdit::CZEdit(QWidget* parent) : QLineEdit(parent), m_toolTip(this) {
    setMaxLength(static_cast<int>(m_limit));
    connect(this, &QLineEdit::textChanged, this, [this] { KeepWithinByteLimit(); });
}

void CZEdit::SetLimitText(UINT limit) {
    m_limit = limit == 0 ? 30000 : limit;
    setMaxLength(static_cast<int>(std::min<UINT>(m_limit, 32767)));
    KeepWithinByteLimit();
}

void CZEdit::keyPressEvent(QKeyEvent* event) {
    if (m_refuseChars == 1) {
        const std::wstring typed = event->text().toStdWString();
        for (wchar_t c : typed) {
            if (c != L'\0' && std::wcschr(kRefusedCharacters, c)) {
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void CZEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    deselect();
    setCursorPosition(0);
}

// After every change: when the text takes more bytes than the limit, the
// characters from the first one that does not fit are deleted and the caret
// goes back where it was (or to the new end).
void CZEdit::KeepWithinByteLimit() {
    if (m_cutting || m_limit >= 1024) {
        return;
    }
    const QString content = text().left(1023);
    const std::u32string characters = content.toStdU32String();
    // A character takes at most four bytes in UTF-8: a text that short always fits.
    if (m_limit >= 4 * characters.size()) {
        return;
    }
    size_t total = 0;
    for (size_t i = 0; i < characters.size(); ++i) {
        const char32_t c = characters[i];
        total += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        size_t cutAt = characters.size();
        if (total > m_limit) {
            cutAt = i;
        } else if (total == m_limit && i + 1 < characters.size()) {
            cutAt = i + 1;
        }
        if (cutAt < characters.size()) {
            const int caret = cursorPosition();
            const QString kept = QString::fromStdU32String(characters.substr(0, cutAt));
            m_cutting = true;
            setText(kept);
            m_cutting = false;
            setCursorPosition(std::min(caret, static_cast<int>(kept.size())));
            return;
        }
    }
}
