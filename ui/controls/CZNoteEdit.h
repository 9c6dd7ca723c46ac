#pragma once
// A note of several lines whose limit counts bytes (UTF-8): a change that
// would pass the limit is cut back at the first character that does not fit,
// the caret kept where it was (or at the new end).
#include <QPlainTextEdit>

#include <cstddef>

class CZNoteEdit : public QPlainTextEdit {
public:
    explicit CZNoteEdit(QWidget* parent = nullptr);

    void SetLimitBytes(size_t limit);

private:
    void KeepWithinLimit();

    size_t m_limit = 30000;
    bool m_cutting = false;
};
