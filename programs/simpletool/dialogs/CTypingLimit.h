#pragma once
// A line edit's typing limit that never touches the text it was given: what
// the operator types or pastes is cut so the field holds at most `limit`
// characters (nothing goes in while it holds that many or more), where it
// went in, as an edit with a typing limit does. A longer text from the
// decoder shows and stays whole until the operator changes it.
#include <QObject>
#include <QString>

class QLineEdit;

class CTypingLimit : public QObject {
public:
    // Owned by the edit.
    CTypingLimit(QLineEdit* edit, int limit);

private:
    void CutWhatWasTyped(const QString& text);

    QLineEdit* m_edit;
    int m_limit;
    QString m_before;  // the text before the operator's change
};
