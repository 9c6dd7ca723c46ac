#pragma once
// The decoder's registration page: its id, type and screens (read-only), its
// name and where it registers on the management platform.
#include <QWidget>

#include "simpletool/models/DecoderEdit.h"

class QLineEdit;

class CRegisterParamPage : public QWidget {
public:
    enum {
        IDD = 129,
        IDC_ID = 1002,
        IDC_TYPE = 1003,
        IDC_NAME = 1004,
        IDC_SCREENS = 1005,
        IDC_PLATFORM_ID = 1006,
        IDC_PLATFORM_IP = 1007,
        IDC_PLATFORM_PORT = 1015
    };

    explicit CRegisterParamPage(const DecoderRecord& record, QWidget* parent = nullptr);

    RegisterValues Values() const;
    bool WasShown() const { return m_shown; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_shown = false;
    RegisterValues m_listed;  // as the decoder sent them
    QLineEdit* m_name;
    QLineEdit* m_platformId;
    QLineEdit* m_platformIp;
    QLineEdit* m_platformPort;
};
