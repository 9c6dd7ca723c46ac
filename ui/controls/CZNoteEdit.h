#pragma once
// A note of several lines whose limit counts bytes (UTF-8): of a change that
// would pass the limit only the new text is cut, at the first character that
// does not fit, where it went in; what the note held stays whole, as a
// length-limited edit refuses input. The caret stays after what was kept.
#include <QPlainTextEdit>
#include <QString>

#include <cstddef>

class CZNoteEdit : public QPlainTextEdit {
public:
    explicit CZNoteEdit(QWidget* parent = nullptr);

    void SetLimitBytes(size_t limit);

private:
    void KeepWithinLimit();

    size_t m_limit = 30000;
    bool m_cutting = false;
    QString m_accepted;  // the text after the last change, within the limit
};
