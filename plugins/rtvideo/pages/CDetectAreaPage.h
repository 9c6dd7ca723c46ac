#pragma once
// A detection-area page over its record: the switches and numbers through
// field bindings, the areas through the area editor, and what a page adds
// (schedule, colour) through ShowExtra / ReadExtra. Loaded once when first
// shown; applied only when the record differs from what the device last
// reported. A page whose load failed asks the device again before it would
// send anything, and sends nothing the operator has not seen.
#include "platform/ui/DialogItems.h"
#include "plugins/rtvideo/dialogs/CAlarmLinkageDlg.h"
#include "plugins/rtvideo/pages/CAreaPageBase.h"

template <class Interface, class Record>
class CDetectAreaPage : public CAreaPageBase {
public:
    BOOL ApplyPage() override {
        if (m_load == PageLoad::Failed) {
            LoadParams();
            return FALSE;
        }
        const PageApply result = m_model.Apply([this](Record& fresh) {
            const Record& stored = m_model.Stored();
            fresh.maxWidth = stored.maxWidth;
            fresh.maxHeight = stored.maxHeight;
            if (!ReadBound(fresh)) return false;
            fresh.*m_count = ReadAreas(stored.maxWidth, stored.maxHeight, stored.*m_count, stored.areas, fresh.areas);
            ReadExtra(fresh);
            return true;
        });
        if (result == PageApply::Refused) ShowResultMessage(m_model.LastResult());
        if (result == PageApply::Sent) MarkAreasShown();
        return result == PageApply::Refused || result == PageApply::CheckFailed ? FALSE : TRUE;
    }

    PageLoad LoadParams() {
        m_load = m_model.Load();
        if (m_load == PageLoad::Failed) ShowResultMessage(m_model.LastResult());
        if (m_load != PageLoad::Loaded) return m_load;
        const Record& stored = m_model.Stored();
        FillControls(this, m_bindings, &stored);
        ShowAreas(stored.maxWidth, stored.maxHeight, stored.*m_count, stored.areas);
        ShowExtra(stored);
        return m_load;
    }

    const Record& Stored() const { return m_model.Stored(); }

protected:
    CDetectAreaPage(int templateId, IParamPageContext& context, const ZPlayChannelInfo& channel, int editorId,
                    int abilityOffset, PageRecordOps<Interface, Record> ops, int32_t Record::*count, QWidget* parent)
        : CAreaPageBase(templateId, context, channel, editorId, abilityOffset, parent),
          m_model(context.DeviceConfig(), ChannelTarget(channel), ops),
          m_count(count) {}

    virtual void ShowExtra(const Record&) {}
    virtual void ReadExtra(Record&) {}

    // The derived page's OnInitDialog builds its controls, then calls this.
    void CreateEditorAndLoad(FieldBindings bindings, const AreaButtonIds& buttons) {
        m_bindings = std::move(bindings);
        CreateAreaEditor(buttons);
        LoadParams();
    }

private:
    bool ReadBound(Record& fresh) { return ReadControls(this, m_bindings, &fresh).failedKey == nullptr; }

    ParamPageModel<Interface, Record> m_model;
    int32_t Record::*m_count;
    FieldBindings m_bindings;
    PageLoad m_load = PageLoad::NoInterface;
};
