#pragma once
// Lays a parameter page's controls out in rows (a label at the left, its
// control beside it) with the ids the page's bindings use, and names each
// control after its label once the labels have their texts, so assistive
// tools and the end-to-end tests find the control by what the operator reads.
#include <utility>
#include <vector>

class CZCheckBox;
class CZComboBox;
class CZEdit;
class CZTransStatic;
class QWidget;

class PageRows {
public:
    explicit PageRows(QWidget* page, int controlLeft = 180);

    CZTransStatic* Label(int labelId, int left, int width);
    // Digits: digits only (the port and interval edits); limit 0: none.
    CZEdit* Edit(int labelId, int editId, int limit = 0, bool digits = false);
    CZEdit* PasswordEdit(int labelId, int editId, int limit);
    CZComboBox* Combo(int labelId, int comboId);
    CZCheckBox* Check(int labelId, int boxId);
    void NextRow() { m_top += kRowHeight; }
    int Top() const { return m_top; }
    int Bottom() const { return m_top + kMargin; }

    // After the labels got their texts: each control takes its label's name.
    void NameControlsAfterLabels() const;

    static constexpr int kRowHeight = 28;
    static constexpr int kControlHeight = 22;
    static constexpr int kControlWidth = 220;
    static constexpr int kMargin = 14;

private:
    void Place(QWidget* control, int labelId, int controlId, int width);

    QWidget* m_page;
    int m_controlLeft;
    int m_top = kMargin;
    std::vector<std::pair<int, int>> m_named;  // label id, control id
};
