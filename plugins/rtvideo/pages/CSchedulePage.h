#pragma once
// What the video-loss and recording-plan pages share: a channel's record of
// IZVideoCfg that carries a week schedule, shown in switches and edits
// (field bindings) and in the week editor laid out under them, loaded once
// when the page is first shown and applied only when it differs from what
// the device last reported.
//
// A page whose load failed never applies a record built from empty
// controls over the device's own: its apply asks the device again first;
// when that fails too it refuses with the get message, when it works the
// page shows the device's values and sends nothing this time.
#include <cstring>
#include <vector>

#include "device/config/IZVideoCfg.h"
#include "pages/CParamPage.h"
#include "platform/ui/DialogItems.h"
#include "playwnd/ZPlayChannelInfo.h"
#include "plugins/rtvideo/pages/CWeekTimeSegWnd.h"

class CToolTipCtrl;

// The device a channel page edits: the channel's GU id, domain and route.
PageTarget ChannelTarget(const ZPlayChannelInfo& channel);

template <class Record>
class CSchedulePage : public CParamPage {
public:
    static constexpr int kEditorId = 3546;

    BOOL ApplyPage() override {
        if (m_load == PageLoad::Failed) {
            LoadParams();
            return FALSE;  // nothing the operator has not seen is sent
        }
        const BOOL applied = ApplyRecord(m_model, m_bindings, m_setKey, [this](Record& fresh) {
            fresh.schedule = EditedSchedule(m_model.Stored().schedule);
        });
        if (applied) m_shownSchedule = ReadEditor();  // the device now holds what the editor shows
        return applied;
    }

    // Reads the record into the controls and the editor; the get message when it fails.
    PageLoad LoadParams() {
        m_load = LoadRecord(m_model, m_bindings, m_getKey);
        if (m_load == PageLoad::Loaded) ShowSchedule(m_model.Stored().schedule);
        return m_load;
    }

    CWeekTimeSegWnd* Editor() { return m_editor; }
    const ZPlayChannelInfo& Channel() const { return m_channel; }
    const Record& Stored() const { return m_model.Stored(); }

protected:
    CSchedulePage(int templateId, IParamPageContext& context, const ZPlayChannelInfo& channel,
                  PageRecordOps<IZVideoCfg, Record> ops, const wchar_t* getKey, const wchar_t* setKey, QWidget* parent)
        : CParamPage(templateId, context, ChannelTarget(channel), parent),
          m_channel(channel),
          m_model(context.DeviceConfig(), ChannelTarget(channel), ops),
          m_getKey(getKey),
          m_setKey(setKey) {}

    // The derived page's OnInitDialog builds its controls and bindings, then
    // calls this: the editor from (width - 482) / 2, 60 to the page's right
    // and bottom edges, its rows labelled and tipped, then the load.
    void CreateEditorAndLoad(FieldBindings bindings, CToolTipCtrl* toolTip) {
        m_bindings = std::move(bindings);
        m_editor = new CWeekTimeSegWnd(this);
        SetDlgCtrlID(m_editor, kEditorId);
        const int left = (width() - 482) / 2;
        m_editor->setGeometry(left, 60, width() - left, height() - 60);
        m_editor->LabelRows(Context().Language(), toolTip);
        m_editor->show();
        LoadParams();
    }

private:
    void ShowSchedule(const WeekSchedule& schedule) {
        m_editor->SetSchedule(schedule, CWeekTimeSegWnd::kRowCount, CWeekTimeSegWnd::kSegmentsPerRow);
        m_shownSchedule = ReadEditor();
    }
    WeekSchedule ReadEditor() const {
        WeekSchedule schedule{};
        std::vector<int> runCounts;
        m_editor->GetSchedule(runCounts, schedule, CWeekTimeSegWnd::kRowCount, CWeekTimeSegWnd::kSegmentsPerRow);
        return schedule;
    }
    // The editor's schedule, except that a day the operator left as it was
    // shown keeps the device's own segments: the bars round to quarter hours
    // and reorder slots, which must not count as a change nor reach the device.
    WeekSchedule EditedSchedule(const WeekSchedule& stored) const {
        WeekSchedule edited = ReadEditor();
        for (int day = 0; day < kScheduleDays; ++day) {
            if (std::memcmp(edited.days[day], m_shownSchedule.days[day], sizeof edited.days[day]) == 0)
                std::memcpy(edited.days[day], stored.days[day], sizeof edited.days[day]);
        }
        return edited;
    }

    ZPlayChannelInfo m_channel;
    ParamPageModel<IZVideoCfg, Record> m_model;
    FieldBindings m_bindings;
    const wchar_t* m_getKey;
    const wchar_t* m_setKey;
    CWeekTimeSegWnd* m_editor = nullptr;  // a child of the page
    WeekSchedule m_shownSchedule{};       // the editor's reading right after the load
    PageLoad m_load = PageLoad::NoInterface;
};
