#pragma once
// The base of the device-parameter pages: a property page bound to one device
// through the panel's shared device-configuration object. It gives its pages
// the conventions they share: label texts from section "realtime", the
// message box with the "public" / "p_prompt" caption, the load into the
// controls and the apply rule (read, check, compare, send) over a page model
// and its field bindings, and the enable check box (id 2070) switching the
// page's dependent controls.
//
// A page builds its controls (with their ids) in OnInitDialog, calls
// SetLabelTexts and LoadRecord; its ApplyPage calls ApplyRecord.
#include <string>
#include <utility>
#include <vector>

#include <QImage>

#include "controls/CZPropertyPage.h"
#include "pages/IParamPageContext.h"
#include "pages/PageControls.h"
#include "pages/PageTarget.h"
#include "pages/ParamPageModel.h"
#include "platform/ui/UiWorker.h"
#include "platform/ui/WindowConstants.h"

constexpr int IDC_PAGE_ENABLE = 2070;

// A label and the key of its text in section "realtime".
struct PageLabel {
    int controlId;
    const wchar_t* key;
};

class CParamPage : public CZPropertyPage {
public:
    // The page edits `target` through the context's device-configuration
    // object, which the sheet made for its device; no page re-targets it.
    CParamPage(int templateId, IParamPageContext& context, PageTarget target, QWidget* parent = nullptr);

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    // Controls that only matter while the page's function is switched on:
    // by default those named by SetDependents.
    virtual void EnableDependents(bool enabled);
    // The ids of the controls the enable check box switches.
    void SetDependents(std::vector<int> ids) { m_dependents = std::move(ids); }

    void SetLabelTexts(const std::vector<PageLabel>& labels);
    // Hands the page's two arrow pictures to every combo box it holds; a page
    // with combo boxes calls it once they exist. The page owns the pictures.
    void ShareComboArrows();
    std::wstring Text(const wchar_t* section, const wchar_t* key);
    // The page's error message: the text of `key` in `section`, MB_ICONERROR.
    void ShowPageMessage(const wchar_t* section, const wchar_t* key);

    // Load: on success the controls show the record and the enable field
    // switches the dependents; on failure the get message (when the page has
    // one) and the controls keep their state.
    template <class Interface, class Record>
    PageLoad LoadRecord(ParamPageModel<Interface, Record>& model, const FieldBindings& bindings,
                        const wchar_t* getKey) {
        const PageLoad result = model.Load();
        if (result == PageLoad::Loaded) ShowRecord(bindings, &model.Stored());
        if (result == PageLoad::Failed && getKey) ShowLoadMessage(getKey);
        return result;
    }

    // Apply: TRUE when nothing is left to send; FALSE after a failed check or
    // a refused Set (with its message; the next apply sends again), and when
    // there is nothing to send with or no record was read (with a message:
    // the sheet stays open rather than close as if it had sent).
    template <class Interface, class Record>
    BOOL ApplyRecord(ParamPageModel<Interface, Record>& model, const FieldBindings& bindings, const wchar_t* setKey) {
        return ApplyRecord(model, bindings, setKey, [](Record&) {});
    }
    // The same, with `readMore(fresh)` filling what no binding covers (a schedule).
    template <class Interface, class Record, class ReadMore>
    BOOL ApplyRecord(ParamPageModel<Interface, Record>& model, const FieldBindings& bindings, const wchar_t* setKey,
                     ReadMore&& readMore) {
        const PageApply result = model.Apply([&](Record& fresh) {
            if (!ReadChecked(bindings, &fresh)) return false;
            readMore(fresh);
            return true;
        });
        return ReportApply(result, setKey);
    }
    // The message of an apply's result; TRUE when nothing is left to send.
    BOOL ReportApply(PageApply result, const wchar_t* setKey);

    IParamPageContext& Context() { return m_context; }
    const PageTarget& Target() const { return m_target; }

private:
    // The failed load's message. A page loading while its sheet first shows
    // (before the window system has put the sheet on the screen) tells it once
    // the sheet is there, so the message stands over the sheet.
    void ShowLoadMessage(const wchar_t* getKey);
    void ShowRecord(const FieldBindings& bindings, const void* record);
    bool ReadChecked(const FieldBindings& bindings, void* record);

    IParamPageContext& m_context;
    PageTarget m_target;
    std::vector<int> m_dependents;
    QImage m_comboArrow;
    QImage m_comboHoverArrow;
    CUiWorker m_worker;  // last member: a message still waiting for the sheet goes with the page
};
