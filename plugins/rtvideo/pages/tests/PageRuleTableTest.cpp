// The one rule of every page and dialog that edits a device record, as a
// table against the simulated CMS, counting the set requests it receives:
// after a failed read an OK (or a released slider) sends nothing; an
// untouched OK sends nothing, also where the device reported values the
// controls cannot hold; one edited field goes out with every other field of
// the record as the device reported it.
#include <QComboBox>
#include <QLineEdit>
#include <QTimeEdit>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/CZCheckBox.h"
#include "controls/CZEdit.h"
#include "controls/CZImgSliderCtrl.h"
#include "controls/CZListCtrl.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/rtvideo/dialogs/CAlarmLinkageDlg.h"
#include "plugins/rtvideo/dialogs/CImageParamDlg.h"
#include "plugins/rtvideo/pages/CAlarmIOParamPage.h"
#include "plugins/rtvideo/pages/CDDNSParamPage.h"
#include "plugins/rtvideo/pages/CDevPlatformInfoPage.h"
#include "plugins/rtvideo/pages/CFTPParamPage.h"
#include "plugins/rtvideo/pages/CHideAlarmPage.h"
#include "plugins/rtvideo/pages/CHideAreaPage.h"
#include "plugins/rtvideo/pages/CIrcutParamPage.h"
#include "plugins/rtvideo/pages/CMDParamPage.h"
#include "plugins/rtvideo/pages/CNetworkParamPage.h"
#include "plugins/rtvideo/pages/CPTZParamPage.h"
#include "plugins/rtvideo/pages/CSMTPParamPage.h"
#include "plugins/rtvideo/pages/CScreenParamPage.h"
#include "plugins/rtvideo/pages/CSerialParamPage.h"
#include "plugins/rtvideo/pages/CSysTimeParam.h"
#include "plugins/rtvideo/pages/CUPNPParamPage.h"
#include "plugins/rtvideo/pages/CVideoLosePage.h"
#include "plugins/rtvideo/pages/CVideoParamPage.h"
#include "plugins/rtvideo/pages/CVideoParamSheetEx.h"
#include "plugins/rtvideo/pages/CVideoRecParamPage.h"
#include "plugins/rtvideo/pages/IAreaPreviewHost.h"
#include "plugins/rtvideo/pages/tests/AreaTestSupport.h"
#include "plugins/rtvideo/pages/tests/DevParamTestSupport.h"
#include "plugins/rtvideo/pages/tests/LinkageSetting.h"
#include "plugins/rtvideo/pages/tests/VideoSheetTestSupport.h"

namespace page_rule_table {

constexpr const char* kGu = "1000000000000001-AV-0-00";  // channel index 0 of the IR-cut record
constexpr const char* kScreen = "PU00000000000001-DS-0-01";

QComboBox* Combo(QWidget* page, int id) { return qobject_cast<QComboBox*>(GetDlgItem(page, id)); }
// The id must name a line edit; the cast gives null for anything else and the result is used
// unchecked.
void SetText(QWidget* page, int id, const char* text) {
    qobject_cast<QLineEdit*>(GetDlgItem(page, id))->setText(QString::fromUtf8(text));
}
// Chooses by place in the list, not by value. In the PTZ row place 9 is expected to be sent as
// baud rate 9600.
void Choose(QWidget* page, int id, int index) { Combo(page, id)->setCurrentIndex(index); }

// Builds a flat record with one child per pair, in the order given. Nested parts such as weeks and
// areas are added by the caller afterwards.
cmssim::SimElement Fields(std::initializer_list<std::pair<const char*, int>> numbers) {
    cmssim::SimElement fields;
    for (const auto& [name, value] : numbers) fields.Add(name, value);
    return fields;
}
// One day with one window that does not lie on quarter hours.
void AddWeek(cmssim::SimElement& fields) {
    cmssim::SimElement& day = fields.Add("weekDays").Add("weekDay");
    // Add returns the new child, so the attributes land on weekDay and timeSeg. FlattenIndexed
    // reads names and texts only, so this Id and the enable flag are stored but not compared.
    day.SetAttribute("Id", "2");
    day.Add("timeSegs").Add("timeSeg", "07:05:30-12:20:00").SetAttribute("enable", "1");
}

// A page context that plays no preview and has no capability record.
class PreviewPageContext : public SimPageContext, public IAreaPreviewHost {
public:
    bool PlayPreview(QWidget*, ZPlayChannelInfo&) override { return false; }
    void StopPreview(QWidget*) override {}
    int AbilityByte(const ZPlayChannelInfo&, int) override { return -1; }
};

// A setting as "name#i.child#j" rows (i: the element's place among its
// like-named siblings), so repeated elements (days, windows, areas) each keep
// a row of their own.
void FlattenIndexed(const cmssim::SimElement& element, const std::string& prefix, FlatSetting& rows) {
    // The counter belongs to this call, so numbering starts again at 0 under every parent.
    std::map<std::string, int> seen;
    for (const cmssim::SimElement& child : element.Children()) {
        // A name met for the first time starts at 0 and the count goes up after use: two timeSeg
        // children of one parent become "timeSeg#0" and "timeSeg#1".
        const std::string key = prefix + child.Name() + "#" + std::to_string(seen[child.Name()]++);
        // An element without children always makes a row, even when its text is empty, so an
        // emptied field still shows up in the comparison.
        if (child.Children().empty())
            rows[key] = child.Text();
        else
            FlattenIndexed(child, key + ".", rows);
    }
}
// A setting that is not stored gives no rows; in the test that fails the check that the edited
// field is present.
FlatSetting Indexed(const std::optional<cmssim::SimElement>& setting) {
    FlatSetting rows;
    if (setting) FlattenIndexed(*setting, "", rows);
    return rows;
}
// "a.b.c" as the first of each: "a#0.b#0.c#0".
std::string FirstOfEach(const std::string& path) {
    // "jointAction.jointSnap.snapTimes" takes three passes and becomes
    // "jointAction#0.jointSnap#0.snapTimes#0", the key form FlattenIndexed makes for the first
    // element of each name.
    std::string key;
    size_t from = 0;
    while (true) {
        const size_t dot = path.find('.', from);
        // On the last pass dot is npos; the length is then larger than what is left, and substr
        // stops at the end of the string.
        key += path.substr(from, dot - from) + "#0";
        if (dot == std::string::npos) return key;
        key += ".";
        from = dot + 1;
    }
}

// A page or dialog as the operator has it open, and its OK.
struct Opened {
    // Owns the page or dialog. Moving an Opened moves only this pointer, so the widget stays where
    // it is and the address held by `ok` remains valid.
    std::unique_ptr<QWidget> widget;
    // Holds a plain pointer to the widget above, so it may be called only while this Opened is
    // alive.
    std::function<BOOL()> ok;
};

// One row drives all three steps of the test: the read that is made to fail, the untouched OK and
// the single edit. A new page needs only a new row, provided its edit changes exactly one field.
struct RuleRow {
    const char* what;
    std::function<void()> seed;  // the device's records beside the simulator's defaults
    std::function<Opened()> open;
    const char* failedRead;         // the read that fails
    // All types are listed, not just the one the edit leads to, so that a request for a
    // neighbouring record breaks the expected count of 0 or 1.
    std::vector<std::string> sets;  // every set it could send
    // Gets the opened widget and makes one change in its controls, without pressing OK.
    std::function<void(QWidget*)> edit;
    const char* setting;  // where the edit lands: setting, target, flattened field, value
    // A string of its own because some targets are put together at run time, such as the channel
    // id followed by "|0".
    std::string target;
    const char* field;
    const char* value;
};

class PageRuleTableTest : public DevParamPageTest {
protected:
    void SetUp() override {
        DevParamPageTest::SetUp();
        // The motion, privacy-area and masking-alarm pages run over previewContext instead of
        // context. It is lent from the fixture's context, so the base set-up has to come first.
        BorrowContext(previewContext, context);
    }
    void TearDown() override {
        // The reverse of SetUp: what was borrowed goes back before the base class takes its own
        // context down.
        ReturnContext(previewContext);
        DevParamPageTest::TearDown();
    }

    // Works for any page type with CreatePage and ApplyPage. The concrete type is kept in the
    // lambda, since Opened knows the page only as a QWidget.
    template <class Page>
    Opened Show(std::unique_ptr<Page> page) {
        // Taken before the move below: by the time the lambda is made, `page` has already been
        // emptied.
        Page* shown = page.get();
        shown->CreatePage(&sheet);
        return Opened{std::move(page), [shown] { return shown->ApplyPage(); }};
    }
    // Shows the dialog without running it modally, so the test keeps control, and lets
    // ApplyLinkage stand for the OK button.
    Opened Linkage(int kind) {
        auto dialog = std::make_unique<CAlarmLinkageDlg>(ChannelRecord(kGu), context, kind);
        CAlarmLinkageDlg* shown = dialog.get();
        shown->show();
        return Opened{std::move(dialog), [shown] { return shown->ApplyLinkage(); }};
    }
    // The picture dialog bound to the selected window's channel; its "OK" is a slider released in place.
    Opened Picture() {
        // The dialog reaches its surroundings through these functions only, so the test supplies
        // fixed answers: window 0 is selected, and every window shows the channel kGu.
        PictureDialogLinks links;
        links.command = [this] { return context.Command(); };
        links.sessionId = [] { return std::string("session-42"); };
        links.selectedWindow = [] { return 0; };
        links.channelOf = [](int, ZPlayChannelInfo* out) {
            *out = TestChannel(kGu);
            // True says that the window has a channel; the record has been filled in just before.
            return true;
        };
        // Reports that there is no capability record for the channel.
        links.ability = [](const ZPlayChannelInfo&, int, DeviceAbilityRecord*) { return false; };
        auto dialog = std::make_unique<CImageParamDlg>(links, context.Language(), nullptr);
        CImageParamDlg* shown = dialog.get();
        shown->show();
        // Announces a changed selection, so the dialog takes up window 0 and, through the links
        // above, its channel. The links must be complete before this point.
        shown->WindowProc(WM_SELECTED_WINDOW_CHANGED, 0, 0);
        return Opened{
            std::move(dialog), [shown] {
                // The slider's window, its id and the code for a released mouse button, as a
                // slider would report them to its parent. The position is not touched here: an
                // unedited dialog reports a release in place, and an edited one a release at 200.
                NMHDR released{WindowHandle(shown->Slider(0)), CImageParamDlg::kFirstSliderId, NM_RELEASEDCAPTURE};
                // The structure lives on the stack, which is enough because the dialog is called
                // directly and returns before the lambda ends.
                shown->WindowProc(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&released));
                // A release has no result of its own, so this is a constant; for this row only the
                // number of requests and the stored record tell whether the rule holds.
                return TRUE;
            }};
    }

    size_t Sets(const RuleRow& row) const {
        size_t sets = 0;
        // Adds up every type the row names. For the image page one encode, one display and one OSD
        // request would make 3, so an expected 1 also rules out the two records that were not
        // edited.
        for (const std::string& type : row.sets) sets += Count(type);
        return sets;
    }

    // The lambdas hold `this` and use the fixture's contexts and simulator, so the rows must not
    // outlive the test. Building the table sends nothing: records are stored and pages opened only
    // when a row's functions are called.
    std::vector<RuleRow> Rows() {
        // A local, so the rows that need it capture it by copy; a reference would dangle once this
        // method has returned.
        const auto channelTarget = [] { return PageTarget{kGu, kDomain, "1000"}; };
        return {
            {"platform page",
             [] {},
             [this] { return Show(std::make_unique<CDevPlatformInfoPage>(devContext, Target())); },
             "GetPlatformInfo",
             {"SetPlatformInfo"},
             [](QWidget* p) { Choose(p, 2030, 1); },
             "PlatformInfo",
             kPu,
             "protocol",
             "1"},
            {"network page",
             [] {},
             [this] { return Show(std::make_unique<CNetworkParamPage>(devContext, Target())); },
             "GetNetworkInfo",
             {"SetNetworkInfo", "SetPPPOEInfo"},
             [](QWidget* p) { SetText(p, 2088, "6001"); },
             "NetworkInfo",
             kPu,
             "dataPort",
             "6001"},
            {"DDNS page",
             [] {},
             [this] { return Show(std::make_unique<CDDNSParamPage>(context, Target())); },
             "GetDdnsConfig",
             {"SetDdnsConfig"},
             [](QWidget* p) { SetText(p, 2081, "gate.dyndns.org"); },
             "DdnsConfig",
             kPu,
             "account",
             "gate.dyndns.org"},
            {"UPnP page",
             [] {},
             [this] { return Show(std::make_unique<CUPNPParamPage>(context, Target())); },
             "GetUPNPParameter",
             {"SetUPNPParameter"},
             [](QWidget* p) { SetText(p, 2082, "65535"); },
             "UPNPParameter",
             kPu,
             "upnpWebPort",
             "65535"},
            {"FTP page",
             [] {},
             [this] { return Show(std::make_unique<CFTPParamPage>(context, Target())); },
             "GetFTPParameter",
             {"SetFTPParameter"},
             [](QWidget* p) { SetText(p, 2081, "2121"); },
             "FTPParameter",
             kPu,
             "ftpPort",
             "2121"},
            {"e-mail page",
             [] {},
             [this] { return Show(std::make_unique<CSMTPParamPage>(context, Target())); },
             "GetSMTPParameter",
             {"SetSMTPParameter"},
             [](QWidget* p) { SetText(p, 2086, "a@my-domain.com"); },
             "SMTPParameter",
             kPu,
             "mailRctp2",
             "a@my-domain.com"},
            {"serial page",
             [] {},
             [this] { return Show(std::make_unique<CSerialParamPage>(context, Target())); },
             "GetSerialParameter",
             {"SetSerialParameter"},
             [](QWidget* p) { Choose(p, CSerialParamPage::kParityListId, 1); },
             "SerialParameter",
             std::string(kPu) + "|0",
             "verify",
             "1"},
            {"time page (NTP)",
             [this] {
                 // Starts from the default record, changes one flag and stores the result for the
                 // device. The edit then concerns the NTP server alone: a SetDeviceTime sent along
                 // with it would make the count 2 instead of 1.
                 cmssim::SimElement ntp = cmssim::DefaultDeviceNtpInfo();
                 ntp.SetChild("ntpEnable", "1");
                 state->Store("DeviceNTPInfo", kPu, ntp);
             },
             [this] { return Show(std::make_unique<CSysTimeParam>(context, Target())); },
             "GetDeviceNTPInfo",
             {"SetDeviceTime", "SetDeviceNTPInfo"},
             [](QWidget* p) { SetText(p, CSysTimeParam::kNtpServerId, "10.0.0.9"); },
             "DeviceNTPInfo",
             kPu,
             "ntpServerIp",
             "10.0.0.9"},
            {"screen page",
             [this] {
                 // The stored value is 12 and the edit picks place 13, expected to be sent as 13:
                 // in this list place and value agree.
                 state->Store("ResolutionInfo", kScreen, Fields({{"resolution", 12}}));
             },
             [this] {
                 // The target is the screen, not the device, and it must be the same id under
                 // which the record was stored.
                 return Show(std::make_unique<CScreenParamPage>(context, PageTarget{kScreen, kDomain, "1000"}));
             },
             "GetResolutionInfo",
             {"SetResolutionInfo"},
             [](QWidget* p) { Choose(p, 2044, 13); },
             "ResolutionInfo",
             kScreen,
             "resolution",
             "13"},
            {"PTZ serial page",
             [this] {
                 // The edit changes only the baud rate, from 14400 to 9600. The address 300 and
                 // the other serial values must come back exactly as stored here.
                 state->Store("PTZParameter", kGu,
                              Fields({{"baudRate", 14400},
                                      {"dataBit", 8},
                                      {"stopBit", 1},
                                      {"verify", 2},
                                      {"ptzProt", 1},
                                      {"ptzAddr", 300}}));
             },
             [this, channelTarget] {
                 // This page takes two targets, the device and the channel; its record lies under
                 // the channel, kGu.
                 return Show(std::make_unique<CPTZParamPage>(context, Target(), channelTarget()));
             },
             "GetPTZParameter",
             {"SetPTZParameter"},
             [](QWidget* p) { Choose(p, 2029, 9); },
             "PTZParameter",
             kGu,
             "baudRate",
             "9600"},
            {"IR-cut page (mode 3, end of day 86400)",
             [this] { StoreIrcut(); },
             [this, channelTarget] {
                 // The record is stored under the channel, and the id's last part, 00, matches the
                 // channel attribute "0" that StoreIrcut writes.
                 return Show(std::make_unique<CIrcutParamPage>(context, Target(), channelTarget()));
             },
             "GetIrcutControlInfo",
             {"SetIrcutControlInfo"},
             [](QWidget* p) { Choose(p, 2207, 0); },
             "IrcutControlInfo",
             kGu,
             "ircutControl.ircut.autoSwitch.sensitive",
             "0"},
            {"image page",
             [this] { StoreImage(); },
             [this] {
                 // Built over `video`, the sheet's context, instead of the plain page context the
                 // other pages use; page and channel targets both come from the one channel
                 // record.
                 return Show(std::make_unique<CVideoParamPage>(video, PageTargetOf(TestChannel(kGu)),
                                                               ChannelTargetOf(TestChannel(kGu))));
             },
             "GetEncodeParameter",
             {"SetEncodeParameter", "SetDisplayParameter", "SetOSDParameter"},
             [](QWidget* p) { Choose(p, 2051, Combo(p, 2051)->findData(4)); },
             "EncodeParameter",
             kGu,
             "QpValue",
             "4"},
            {"video-loss page",
             [this] {
                 // The interval 7 must survive an untouched OK as it is. The edit picks place 5 of
                 // the list, expected to be sent as 30.
                 cmssim::SimElement fields = Fields({{"lostEnable", 1}, {"detectInterval", 7}});
                 AddWeek(fields);
                 state->Store("VideoLostAlarmParameter", kGu, fields);
             },
             [this] { return Show(std::make_unique<CVideoLosePage>(context, ChannelRecord(kGu))); },
             "GetVideoLostAlarmParameter",
             {"SetVideoLostAlarmParameter"},
             [](QWidget* p) { Choose(p, CVideoLosePage::kIntervalComboId, 5); },
             "VideoLostAlarmParameter",
             kGu,
             "detectInterval",
             "30"},
            {"recording-plan page",
             [this] {
                 // The edit moves preRecord from 30 to 45; the flags and the window of AddWeek,
                 // with its odd 30 seconds, must come back unchanged.
                 cmssim::SimElement fields = Fields({{"autoCover", 1}, {"preRecord", 30}, {"allDayEnable", 1}});
                 AddWeek(fields);
                 state->Store("RecordParameter", kGu, fields);
             },
             [this] { return Show(std::make_unique<CVideoRecParamPage>(context, ChannelRecord(kGu))); },
             "GetRecordParameter",
             {"SetRecordParameter"},
             [](QWidget* p) { SetText(p, CVideoRecParamPage::kRecordTimeEditId, "45"); },
             "RecordParameter",
             kGu,
             "preRecord",
             "45"},
            {"I/O alarm page",
             [this] {
                 // The edit changes detectInterval from 12 to 20; ioType 7 belongs to the fields
                 // that must come back as stored.
                 cmssim::SimElement fields = Fields({{"ioEnable", 1}, {"detectInterval", 12}, {"ioType", 7}});
                 AddWeek(fields);
                 state->Store("IoAlarmParameter", kGu, fields);
             },
             [this] { return Show(std::make_unique<CAlarmIOParamPage>(context, ChannelRecord(kGu))); },
             "GetIoAlarmParameter",
             {"SetIoAlarmParameter"},
             [](QWidget* p) { SetText(p, CAlarmIOParamPage::kIntervalEditId, "20"); },
             "IoAlarmParameter",
             kGu,
             "detectInterval",
             "20"},
            {"motion page",
             [this] {
                 // Sensitivity 2 is edited to 0, a value that must be sent as a real setting and
                 // not be taken for "nothing chosen".
                 cmssim::SimElement fields = Fields({{"moveEnable", 1},
                                                     {"sensitiveLevel", 2},
                                                     {"detectInterval", 5},
                                                     {"maxWidth", 704},
                                                     {"maxHeight", 576}});
                 // Add returns the new child by reference, and the assignment fills it with the
                 // whole area list. The compared rows below it are numbered, so each area must
                 // come back in its place.
                 fields.Add("detectArea") = AreaFields("detectArea", {{0, 0, 352, 288}});
                 state->Store("MoveAlarmParameter", kGu, fields);
             },
             [this] { return Show(std::make_unique<CMDParamPage>(previewContext, ChannelRecord(kGu), &sheet)); },
             "GetMoveAlarmParameter",
             {"SetMoveAlarmParameter"},
             [](QWidget* p) { Choose(p, CMDParamPage::kSensitivityId, 0); },
             "MoveAlarmParameter",
             kGu,
             "sensitiveLevel",
             "0"},
            {"privacy-area page",
             [this] {
                 // The edit switches hideEnable from 1 to 0. Even then the colour 123456 and the
                 // area must go out as stored: switching off must not drop the rest of the record.
                 cmssim::SimElement fields =
                     Fields({{"hideEnable", 1}, {"hideColor", 123456}, {"maxWidth", 352}, {"maxHeight", 288}});
                 fields.Add("hideArea") = AreaFields("hideArea", {{10, 10, 100, 100}});
                 state->Store("HideParameter", kGu, fields);
             },
             [this] { return Show(std::make_unique<CHideAreaPage>(previewContext, ChannelRecord(kGu), &sheet)); },
             "GetHideParameter",
             {"SetHideParameter"},
             [](QWidget* p) { dynamic_cast<CZCheckBox*>(GetDlgItem(p, 2070))->SetCheck(0); },
             "HideParameter",
             kGu,
             "hideEnable",
             "0"},
            {"masking-alarm page",
             [this] {
                 // The switch is called hideEnable here as in the privacy-area record, but the
                 // areas lie under detectArea. The two settings are stored apart, so the rows do
                 // not meet.
                 cmssim::SimElement fields =
                     Fields({{"hideEnable", 1}, {"detectInterval", 9}, {"maxWidth", 352}, {"maxHeight", 288}});
                 fields.Add("detectArea") = AreaFields("detectArea", {{10, 10, 100, 100}});
                 AddWeek(fields);
                 state->Store("HideAlarmParameter", kGu, fields);
             },
             [this] { return Show(std::make_unique<CHideAlarmPage>(previewContext, ChannelRecord(kGu), &sheet)); },
             "GetHideAlarmParameter",
             {"SetHideAlarmParameter"},
             [](QWidget* p) { SetText(p, 2080, "15"); },
             "HideAlarmParameter",
             kGu,
             "detectInterval",
             "15"},
            {"alarm linkage dialog",
             [this] { StoreLinkage(); },
             [this] { return Linkage(kAlarmKindMotion); },
             "GetJointParameter",
             {"SetJointParameter"},
             [](QWidget* p) { qobject_cast<QLineEdit*>(GetDlgItem(p, 2090))->setText("12"); },
             "JointParameter",
             std::string(kGu) + "|0",
             "jointAction.jointSnap.snapTimes",
             "12"},
            {"picture dialog",
             [this] { StoreImage(); },
             [this] { return Picture(); },
             "GetDisplayParameter",
             {"SetDisplayParameter"},
             [](QWidget* p) { static_cast<CImageParamDlg*>(p)->Slider(0)->SetPos(200); },
             "DisplayParameter",
             kGu,
             "bright",
             "200"},
        };
    }

    // One entry for channel 0 with its switches nested one level down. The edit reaches
    // "ircutControl.ircut.autoSwitch.sensitive" and takes it from 1 to 0, while mode, clock switch
    // and timer must stay.
    void StoreIrcut() {
        cmssim::SimElement fields;
        cmssim::SimElement& control = fields.Add("ircutControl");
        control.SetAttribute("count", "1");
        cmssim::SimElement& entry = control.Add("ircut");
        entry.SetAttribute("channel", "0");
        entry.Add("switchMode", 3);  // no radio button stands for it
        entry.Add("autoC2B", 1);
        entry.Add("autoSwitch").Add("sensitive", 1);
        entry.Add("rtcSwitch").Add("rtc", 0);
        cmssim::SimElement& day = entry.Add("timerSwitch").Add("day");
        day.SetAttribute("id", "7");
        cmssim::SimElement& segment = day.Add("segment");
        segment.Add("open", 1);
        // Seconds since midnight: 64800 is 18 x 3600, so 18:00. The end, 86400, is 24 x 3600, one
        // second more than 23:59:59.
        segment.Add("begin", 64800);
        segment.Add("end", 86400);  // past what a time picker holds
        state->Store("IrcutControlInfo", kGu, fields);
    }
    // Serves two rows. The image page may send any of these three records, so all three are
    // stored; the picture dialog needs the display record, whose brightness its edit takes from
    // 128 to 200.
    void StoreImage() {
        // The edit finds its list entry by data and takes QpValue from 2 to 4; the other twelve
        // values must come back as they are here.
        state->Store("EncodeParameter", kGu,
                     Fields({{"videoFormat", 0},
                             {"frameRate", 25},
                             {"iFrameInterval", 50},
                             {"videoType", 11},
                             {"resolution", 64},
                             {"bitRateType", 1},
                             {"QpValue", 2},
                             {"codeRate", 2000},
                             {"framePriority", 1},
                             {"audioType", 21},
                             {"audioEnable", 1},
                             {"encodeLevel", 1},
                             {"audioInputMode", 0}}));
        // Contrast past the slider's range.
        state->Store(
            "DisplayParameter", kGu,
            Fields({{"contrast", 400}, {"bright", 128}, {"hue", 128}, {"saturation", 128}, {"sharpness", 128}}));
        // The time and text boxes have their own positions, sizes and colours. The image row
        // counts SetOSDParameter too, so a page that altered any of this merely by loading it
        // would send a request and break the untouched step.
        cmssim::SimElement osd = Fields({{"displayTimeEnable", 1},
                                         {"timeDisplayX", 100},
                                         {"timeDisplayY", 51},
                                         {"timeDisplayColor", 255},
                                         {"displayTextEnable", 1},
                                         {"textDisplayX", 10},
                                         {"textDisplayY", 500},
                                         {"textDisplayColor", 65280},
                                         {"maxWidth", 704},
                                         {"maxHeight", 576},
                                         {"displayStreamEnable", 1},
                                         {"timeDisplayW", 0},
                                         {"timeDisplayH", 0},
                                         {"textDisplayW", 120},
                                         {"textDisplayH", 24}});
        osd.Add("textDisplayData", std::string(40, 'G'));  // longer than the edit takes
        state->Store("OSDParameter", kGu, osd);
    }
    // As 32 bits the mask -2147483643 is 0x80000005: bits 0 and 2, and bit 31, which lies past the
    // four channels stored here. The edit takes snapTimes from 3 to 12, and the mask has to come
    // back with bit 31 still set.
    void StoreLinkage() {
        cmssim::SimElement info = Fields({{"channelNum", 4},
                                          {"doNum", 2},
                                          {"puType", 0},
                                          {"puSubType", 0},
                                          {"diNum", 0},
                                          {"RS485Num", 0},
                                          {"RS232Num", 0}});
        // These fields hold text, so they cannot go through Fields, which takes numbers only.
        for (const char* field : {"manuInfo", "releaseDate", "devVersion", "hwVersion"}) info.Add(field, "x");
        // Stored under the bare device number, the part of kGu before "-AV"; the linkage record
        // below goes under the channel with "|0" added.
        state->Store("DeviceInfo", "1000000000000001", info);
        // Recording: bit 31 and items 1 and 3.
        state->Store("JointParameter", std::string(kGu) + "|0", LinkageSetting(0, "-2147483643", 1));
    }

    // Wraps the fixture's context, a base class member and therefore built before this one.
    SimVideoContext video{context};
    PreviewPageContext previewContext;
};

// The three steps run in one test for each row, with a freshly opened widget each time. An EXPECT
// that fails lets the loop go on; a failed ASSERT leaves the test, and the remaining rows are not
// tried.
TEST_F(PageRuleTableTest, NothingUnreadAndNothingUntouchedIsSentAndAnEditKeepsEveryOtherField) {
    for (const RuleRow& row : Rows()) {
        SCOPED_TRACE(row.what);
        // Each step starts from the device's own records and no request.
        const auto reported = [&] {
            // The defaults go in first and the row's seed after them, so the seed wins where both
            // store the same record, as for NTP. This also undoes the edit of the step before.
            cmssim::StoreDeviceDefaults(*state, kPu, 1);
            row.seed();
            // Sets and reads are counted from here, so the numbers below belong to one step alone.
            sim.ClearRequests();
            context.messages.clear();
        };

        reported();
        // Has to come after the records are restored and before the page opens, since opening is
        // what triggers the read.
        state->Fail(row.failedRead, 5);
        {
            Opened opened = row.open();
            // Guards the next check: had the read never been asked, sending nothing would say
            // nothing about a failed read.
            ASSERT_GT(Count(row.failedRead), 0u) << "the read was asked";
            // The result is left unchecked on purpose of this step: only what is sent counts,
            // whether the OK is accepted or refused.
            opened.ok();
            EXPECT_EQ(Sets(row), 0u) << "a record that could not be read is never sent";
        }
        // The failure stays set until it is lifted; the next two steps need the read to succeed.
        state->Heal(row.failedRead);

        reported();
        {
            Opened opened = row.open();
            // The OK must be accepted as well, so a page may not refuse values its own controls
            // cannot show, such as the contrast of 400.
            EXPECT_EQ(opened.ok(), TRUE);
            EXPECT_EQ(Sets(row), 0u) << "an untouched OK sends nothing";
            EXPECT_TRUE(context.messages.empty())
                << (context.messages.empty() ? "" : QString::fromStdWString(context.messages[0].text).toStdString());
        }

        // What the device reported, with the one edit: every row of it must come back
        // (the request may add empty rows of its own, as for days it has no window on).
        reported();
        // Read before the page opens, because a set request replaces the stored record.
        FlatSetting expected = Indexed(state->Stored(row.setting, row.target));
        const std::string edited = FirstOfEach(row.field);
        // Without this check a mistyped field name would be added as a new row by the assignment
        // below, and the failure would look like the page's.
        ASSERT_TRUE(expected.count(edited)) << edited;
        expected[edited] = row.value;
        {
            Opened opened = row.open();
            row.edit(opened.widget.get());
            EXPECT_EQ(opened.ok(), TRUE);
            // Exactly one over all types of the row: a second copy, or a request for another
            // record, fails here.
            EXPECT_EQ(Sets(row), 1u) << "the edited record goes out once";
            // The simulator stores what it receives, so reading the setting again shows the record
            // that was sent.
            const FlatSetting sent = Indexed(state->Stored(row.setting, row.target));
            for (const auto& [key, value] : expected) {
                // Looks up only the expected rows, so a missing field and a changed one both fail,
                // each naming its key.
                const auto found = sent.find(key);
                EXPECT_TRUE(found != sent.end() && found->second == value)
                    << key << ": reported " << value << ", sent "
                    << (found == sent.end() ? std::string("nothing") : found->second);
            }
        }
    }
}

}  // namespace page_rule_table
