#pragma once
// What the video-loss, recording-plan and I/O alarm pages share: a channel's
// record (of IZVideoCfg or IAlarmCfg) that carries a week schedule, shown in switches and edits
// (field bindings) and in the week editor laid out under them, loaded once
// when the page is first shown and applied only when it differs from what
// the device last reported.
//
// A page whose load failed never applies a record built from empty
// controls over the device's own: its apply asks the device again first;
// when that fails too it refuses with the get message, when it works the
// page shows the device's values and sends nothing this time.
#include <vector>

#include "controls/CImgButton.h"
#include "controls/CToolTipCtrl.h"
#include "controls/CWatchedWindow.h"
#include "controls/CZTransStatic.h"
#include "controls/SkinImage.h"
#include "pages/CParamPage.h"
#include "pages/CWeekTimeSegWnd.h"
#include "platform/ui/DialogItems.h"
#include "playwnd/ZPlayChannelInfo.h"
#include "plugins/rtvideo/dialogs/CAlarmLinkageDlg.h"
#include "plugins/rtvideo/pages/ChannelTarget.h"

template <class Interface, class Record>
class CSchedulePage : public CParamPage {
public:
    static constexpr int kEditorId = 3546;
    static constexpr int kLinkageLabelId = 2114;
    static constexpr int kLinkageButtonId = 2113;

    BOOL ApplyPage() override {
        if (m_load == PageLoad::Failed) {
            LoadParams();
            return FALSE;  // nothing the operator has not seen is sent
        }
        const BOOL applied = ApplyRecord(m_model, m_bindings, m_setKey, [this](Record& fresh) {
            fresh.schedule = EditedSchedule(m_model.Stored().schedule);
        });
        if (applied) m_editor->MarkShown();  // the device now holds what the editor shows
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
                  PageRecordOps<Interface, Record> ops, const wchar_t* getKey, const wchar_t* setKey, QWidget* parent)
        : CParamPage(templateId, context, ChannelTarget(channel), parent),
          m_channel(channel),
          m_model(context.DeviceConfig(), ChannelTarget(channel), ops),
          m_getKey(getKey),
          m_setKey(setKey),
          m_toolTip(this) {}

    // Texts of section "public" for labels.
    void SetPublicLabels(const std::vector<PageLabel>& labels) {
        for (const PageLabel& label : labels) {
            const QString text = QString::fromStdWString(Text(L"public", label.key));
            static_cast<CZTransStatic*>(GetDlgItem(this, label.controlId))->SetWindowText(text);
            GetDlgItem(this, label.controlId)->setAccessibleName(text);
        }
    }

    // The "public" / "p_alarm_linkage" label and its "..." button at (x, y),
    // which opens the linkage dialog of the alarm kind for the page's channel,
    // even when the page's own load failed (the dialog reads and sends its own record).
    void CreateLinkage(int x, int y, int alarmKind) {
        if (m_buttonPicture.isNull()) {
            LoadSkinImage("realtime\\cu_page_color.jpg", m_buttonPicture);
            LoadSkinImage("realtime\\cu_sel_page_color.jpg", m_buttonSelectedPicture);
        }
        auto* label = new CZTransStatic(this);
        SetDlgCtrlID(label, kLinkageLabelId);
        label->setGeometry(x, y + 2, 120, 20);
        auto* button = new CImgButton(12, this);
        SetDlgCtrlID(button, kLinkageButtonId);
        button->setText(QStringLiteral("..."));
        button->move(x + 124, y);
        button->SetSharedImages(&m_buttonPicture, &m_buttonSelectedPicture);
        SetPublicLabels({{kLinkageLabelId, L"p_alarm_linkage"}});
        button->setAccessibleName(label->accessibleName());
        QObject::connect(button, &QAbstractButton::clicked, this, [this, alarmKind] {
            CWatchedWindow<CAlarmLinkageDlg> dialog(m_channel, Context(), alarmKind, this);
            dialog->DoModal();
        });
    }

    // The derived page's OnInitDialog builds its controls and bindings, then
    // calls this: the editor from (width - 482) / 2, 60 to the page's right
    // and bottom edges, its rows labelled and tipped, then the load.
    void CreateEditorAndLoad(FieldBindings bindings) {
        m_bindings = std::move(bindings);
        m_editor = new CWeekTimeSegWnd(this);
        SetDlgCtrlID(m_editor, kEditorId);
        const int left = (width() - 482) / 2;
        m_editor->setGeometry(left, 60, width() - left, height() - 60);
        m_editor->LabelRows(Context().Language(), &m_toolTip);
        m_editor->show();
        LoadParams();
    }

private:
    void ShowSchedule(const WeekSchedule& schedule) {
        m_editor->SetSchedule(schedule, CWeekTimeSegWnd::kRowCount, CWeekTimeSegWnd::kSegmentsPerRow);
        m_editor->MarkShown();
    }
    WeekSchedule EditedSchedule(const WeekSchedule& stored) const { return m_editor->EditedSchedule(stored); }

    ZPlayChannelInfo m_channel;
    ParamPageModel<Interface, Record> m_model;
    FieldBindings m_bindings;
    const wchar_t* m_getKey;
    const wchar_t* m_setKey;
    CWeekTimeSegWnd* m_editor = nullptr;  // a child of the page
    CToolTipCtrl m_toolTip;               // the editor rows' tips
    QImage m_buttonPicture;
    QImage m_buttonSelectedPicture;
    PageLoad m_load = PageLoad::NoInterface;
};
