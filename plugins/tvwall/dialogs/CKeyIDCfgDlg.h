#pragma once
// Gives one screen, tour or group its keyboard number (1..999; empty is 0,
// no number). The same number sends nothing; a refused number keeps the old
// one, tells why and leaves the dialog open.
#include <string>

#include "controls/CZPublicDlg.h"

class CZEdit;
class IWallView;

enum class KeyIdKind { Screen = 1, Tour = 2, Group = 3 };

class CKeyIDCfgDlg : public CZPublicDlg {
public:
    static constexpr int kTemplateId = 10002;
    static constexpr int kNumberEditId = 10011;
    static constexpr int kLabelId = 10012;

    // `id` the screen, tour or group; `twId` the screen's wall (screens only).
    CKeyIDCfgDlg(KeyIdKind kind, int id, int twId, int keyId, IWallView& view, QWidget* parent);

    bool OnInitDialog() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // OK: sends a changed number; true when the dialog closed.
    bool OnKeyOk();

    // The key number, the new one after OK.
    int GetKeyId() const { return m_keyId; }
    CZEdit* NumberEdit() const { return m_edit; }

private:
    KeyIdKind m_kind;
    int m_id, m_twId, m_keyId;
    IWallView& m_view;
    CZEdit* m_edit = nullptr;
};
