#pragma once
// What a map pop-up plays: the stream kind, the play key and the channel
// name. One at a time; it follows the pop-up it was last asked from.
#include "controls/CZPublicDlg.h"
#include "controls/CZTransStatic.h"

class IZLanguage;

class CPlayDetailDlg : public CZPublicDlg {
public:
    static constexpr int kTemplateId = 2003;

    explicit CPlayDetailDlg(QWidget* parent);
    ~CPlayDetailDlg() override;

    // Before the window first shows.
    void SetDetailTexts(const QString& keyText, const QString& channelName);
    // For the open window: the key, the name and the stream kind read from the key.
    void UpdateDetailTexts(const QString& keyText, const QString& channelName);
    QString StreamKindText() const { return m_kind.text(); }
    QString KeyText() const { return m_key.text(); }
    QString ChannelNameText() const { return m_name.text(); }

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    QString KindName(const QString& keyText) const;
    void ShowTexts();

    IZLanguage* m_language;
    QString m_keyText;
    QString m_channelName;
    CZTransStatic m_nameLabel, m_name, m_keyLabel, m_key, m_kindLabel, m_kind;
};
