/*
 * Passes a sheet's questions on to the panel, so a sheet knows only its context interface and
 * never the panel class. The panel is held by reference and has to outlive every context made on
 * it.
 */
#include "plugins/rtvideo/organ/OrganContextBase.h"

#include "pages/IDevParamContext.h"
#include "platform/ui/WindowHandle.h"
#include "plugins/rtvideo/organ/COrganDevDlg.h"
#include "plugins/rtvideo/organ/OrganSession.h"
#include "plugins/rtvideo/pages/IVideoSheetContext.h"

template <class Context>
OrganContextBase<Context>::OrganContextBase(COrganDevDlg& panel, const std::string& puId, const std::string& domainId)
    : m_panel(panel), m_config(panel.Session().NewDeviceConfig(puId, domainId)) {}

template <class Context>
IZLanguage* OrganContextBase<Context>::Language() {
    // Asked of the panel on each call, not stored, so a sheet gets whatever the panel holds at
    // that moment.
    return m_panel.GetLanguage();
}

template <class Context>
IZevoCommand* OrganContextBase<Context>::Command() {
    return m_panel.GetCommand();
}

template <class Context>
std::string OrganContextBase<Context>::SessionId() {
    return m_panel.GetSessionId();
}

template <class Context>
std::string OrganContextBase<Context>::LoginDomainId() {
    return m_panel.GetOwnDomainId();
}

template <class Context>
int OrganContextBase<Context>::ShowMessageBox(QWidget* parent, const std::wstring& text, const std::wstring& caption,
                                              UINT flags) {
    return m_panel.ShowMessageBox(flags, WindowHandle(parent), text, caption);
}

// The two kinds of sheet the panel opens.
template class OrganContextBase<IDevParamContext>;
// The method bodies are in this source file, so a further Context type needs its own line here or
// it will not link.
template class OrganContextBase<IVideoSheetContext>;
