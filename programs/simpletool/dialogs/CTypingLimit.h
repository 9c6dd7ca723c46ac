#pragma once
// A line edit's typing limit that never touches the text it was given: what
// the operator types or pastes is cut so the field holds at most `limit`
// bytes (UTF-8, as the decoder's record keeps them; nothing goes in while it
// holds that many or more), where it went in and never inside a character,
// as an edit with a typing limit does. A longer text from the decoder shows
// and stays whole until the operator changes it.
#include <QObject>
#include <QString>

#include <cstddef>

class QLineEdit;

class CTypingLimit : public QObject {
public:
    // Owned by the edit.
    CTypingLimit(QLineEdit* edit, size_t limit);

private:
    void CutWhatWasTyped(const QString& text);

    QLineEdit* m_edit;
    size_t m_limit;
    QString m_before;  // the text before the operator's change
};
