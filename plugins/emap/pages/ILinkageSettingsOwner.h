#pragma once
// What the linkage settings page needs of the e-map tab: the settings in
// force, their writing, the texts and the error box.
#include <string>

#include "plugins/emap/models/EMapSettings.h"

class QWidget;

class ILinkageSettingsOwner {
public:
    virtual EMapSettings LinkageSettings() const = 0;
    virtual void WriteLinkageSettings(const EMapSettings& settings) = 0;
    virtual std::wstring Text(const char* section, const char* key) const = 0;
    virtual int ShowErrorBox(QWidget* owner, const std::wstring& text, const std::wstring& caption) = 0;

protected:
    virtual ~ILinkageSettingsOwner() = default;
};
