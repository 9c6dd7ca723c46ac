#include "controls/CZEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <algorithm>
#include <cwchar>

#include "controls/Utf8Limit.h"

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
    const QString kept = TextWithinUtf8Bytes(content, m_limit);
    if (kept.size() == text().size()) {
        return;
    }
    const int caret = cursorPosition();
    m_cutting = true;
    setText(kept);
    m_cutting = false;
    setCursorPosition(std::min(caret, static_cast<int>(kept.size())));
}
