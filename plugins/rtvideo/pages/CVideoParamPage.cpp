/*
 * Edits three records of one channel on one page: encoding, picture and on-screen text (OSD). Each
 * has its own model and is loaded separately, so one failed read leaves the others usable.
 * OnInitDialog creates and names the controls, limits them by the cached ability and the device's
 * ranges, then loads; what the controls read back right after showing a record is kept as the
 * untouched state. ApplyPage sends picture, encoding and OSD in that order and stops at the first
 * refusal. The two OSD colours live in members, since no control holds them.
 */
#include "plugins/rtvideo/pages/CVideoParamPage.h"

#include <QColorDialog>
#include <QPainter>

#include "common/GuIdField.h"
#include "common/StringUtil.h"
#include "controls/CImgButton.h"
#include "controls/CWatchedWindow.h"
#include "controls/CZCheckBox.h"
#include "controls/CZComboBox.h"
#include "controls/CZEdit.h"
#include "controls/CZImgSliderCtrl.h"
#include "controls/CZTransStatic.h"
#include "controls/ControlMessages.h"
#include "controls/SkinImage.h"
#include "device/config/ConfigTables.h"
#include "palette/VideoPagePalette.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowMessages.h"
#include "plugins/rtvideo/models/PictureParamModel.h"
#include "plugins/rtvideo/models/VideoCfgRef.h"
#include "plugins/rtvideo/pages/COSDRectDlg.h"
#include "plugins/rtvideo/pages/IVideoSheetContext.h"
#include "plugins/rtvideo/pages/VideoPageControls.h"

namespace {

// Encoding controls.
constexpr int IDC_FORMAT = 2029, IDC_FRAME_RATE = 2033, IDC_IFRAME = 2036, IDC_CODEC = 2040, IDC_RESOLUTION = 2044,
              IDC_BITRATE_TYPE = 2048, IDC_QUALITY = 2051, IDC_CODE_RATE = 2067, IDC_FRAME_PRIORITY = 2071,
              IDC_AUDIO_CODEC = 2069, IDC_AUDIO = 2074, IDC_PROFILE = 2052, IDC_AUDIO_INPUT = 2070;
// OSD controls.
constexpr int IDC_SHOW_TIME = 2077, IDC_TIME_SWATCH = 2145, IDC_TIME_COLOUR = 2147, IDC_TIME_X = 2081,
              IDC_TIME_Y = 2085, IDC_TIME_PLACE = 2148, IDC_SHOW_TEXT = 2079, IDC_TEXT_SWATCH = 2146,
              IDC_TEXT_COLOUR = 2144, IDC_TEXT_X = 2089, IDC_TEXT_Y = 2093, IDC_TEXT_PLACE = 2151, IDC_OSD_TEXT = 2080,
              IDC_SHOW_STREAM = 2082, IDC_DEFAULT = 2197;

// One encoding field: its name in the record's field table, its control, its label, the key of its
// text and the way it is read. A labelId of 0 marks a check box, which carries the text itself.
struct EncodeRow {
    const char* element;
    int id;
    int labelId;
    const wchar_t* key;
    ControlKind kind;
};
// The order is also the layout: CreateControls deals the list rows out to two columns, left then
// right, so moving a row here moves its control on the page. The two check boxes are placed by
// hand.
const EncodeRow kEncodeRows[] = {
    {"videoFormat", IDC_FORMAT, 2106, L"video_fmt", ControlKind::ComboByData},
    {"frameRate", IDC_FRAME_RATE, 2108, L"frame_rate", ControlKind::ComboByData},
    {"iFrameInterval", IDC_IFRAME, 2110, L"I_frame", ControlKind::ComboByData},
    {"videoType", IDC_CODEC, 2111, L"V_encode", ControlKind::ComboByData},
    {"resolution", IDC_RESOLUTION, 2112, L"resolution", ControlKind::ComboByData},
    {"bitRateType", IDC_BITRATE_TYPE, 2113, L"bit_rate_type", ControlKind::ComboByData},
    {"QpValue", IDC_QUALITY, 2114, L"pic_qulity", ControlKind::ComboByData},
    {"codeRate", IDC_CODE_RATE, 2115, L"code_rate", ControlKind::ComboByData},
    {"audioType", IDC_AUDIO_CODEC, 2116, L"A_encode", ControlKind::ComboByData},
    {"encodeLevel", IDC_PROFILE, 2124, L"encode_level", ControlKind::ComboByData},
    {"audioInputMode", IDC_AUDIO_INPUT, 2125, L"audioInputMode", ControlKind::ComboByData},
    {"framePriority", IDC_FRAME_PRIORITY, 0, L"frame_priority", ControlKind::CheckBox},
    {"audioEnable", IDC_AUDIO, 0, L"A_enable", ControlKind::CheckBox},
};

// Every encode binding but the code rate, which keeps its own rule.
const FieldBindings& EncodeBindings() {
    // Built once from the table above. The code rate is left out because its list may show a step
    // in place of the device's exact rate; ShowEncode and ReadEncode deal with it themselves.
    static const FieldBindings bindings = [] {
        FieldBindings rows;
        for (const EncodeRow& row : kEncodeRows)
            if (row.id != IDC_CODE_RATE) rows.push_back({WireField(kEncodeFields, row.element), row.id, row.kind});
        return rows;
    }();
    return bindings;
}

const FieldBindings& OsdBindings() {
    // The colours and the box sizes have no row here because no control holds them. ReadOsd adds
    // them by hand, from the members and from the stored record.
    static const FieldBindings bindings = {
        {WireField(kOsdFields, "displayTimeEnable"), IDC_SHOW_TIME, ControlKind::CheckBox},
        {WireField(kOsdFields, "timeDisplayX"), IDC_TIME_X, ControlKind::Edit},
        {WireField(kOsdFields, "timeDisplayY"), IDC_TIME_Y, ControlKind::Edit},
        {WireField(kOsdFields, "displayTextEnable"), IDC_SHOW_TEXT, ControlKind::CheckBox},
        {WireField(kOsdFields, "textDisplayX"), IDC_TEXT_X, ControlKind::Edit},
        {WireField(kOsdFields, "textDisplayY"), IDC_TEXT_Y, ControlKind::Edit},
        {WireField(kOsdFields, "textDisplayData"), IDC_OSD_TEXT, ControlKind::Edit},
        {WireField(kOsdFields, "displayStreamEnable"), IDC_SHOW_STREAM, ControlKind::CheckBox},
    };
    return bindings;
}

COLORREF FromQColor(const QColor& colour) {
    // COLORREF keeps red in the lowest byte, the reverse of the usual RRGGBB order: red 255, green
    // 128, blue 0 gives 0x000080FF.
    return static_cast<COLORREF>(colour.red()) | static_cast<COLORREF>(colour.green()) << 8 |
           static_cast<COLORREF>(colour.blue()) << 16;
}

constexpr int kImageRowHeight = 30;

// The channel's current picture (not its defaults).
PageRecordCalls<IZVideoCfg, DisplayParameter> PictureCalls(const PageTarget& channel) {
    // The lambdas capture the channel by value, so they keep their own ids after this function has
    // returned. The closing 0 of the read asks for the current values; LoadDefaultPicture passes 1
    // there for the defaults.
    return {&IDeviceConfig::GetVideoCfg,
            [channel](IZVideoCfg& video, DisplayParameter* record) {
                return video.GetDisplayParameter(channel.puId.c_str(), channel.domainId.c_str(), channel.route.c_str(),
                                                 record, 0);
            },
            [channel](IZVideoCfg& video, const DisplayParameter* record) {
                return video.SetDisplayParameter(channel.puId.c_str(), channel.domainId.c_str(), channel.route.c_str(),
                                                 record);
            }};
}

}  // namespace

// The page target goes to the base, while the three models work on the channel. They are given
// m_channel, as the parameter has been moved from by then, so m_channel must be declared before
// them: members are initialised in the order of their declaration.
CVideoParamPage::CVideoParamPage(IVideoSheetContext& context, PageTarget page, PageTarget channel, QWidget* parent)
    : CParamPage(kTemplateId, context, std::move(page), parent),
      m_videoContext(context),
      m_channel(std::move(channel)),
      m_encode(context.DeviceConfig(), m_channel,
               {&IDeviceConfig::GetVideoCfg, &IZVideoCfg::GetEncodeParameter, &IZVideoCfg::SetEncodeParameter}),
      m_display(context.DeviceConfig(), m_channel, PictureCalls(m_channel)),
      m_osd(context.DeviceConfig(), m_channel,
            {&IDeviceConfig::GetVideoCfg, &IZVideoCfg::GetOSDParameter, &IZVideoCfg::SetOSDParameter}) {
    resize(560, 470);
    LoadSkinImagePremultiplied("realtime\\cu_slider_bk.png", m_sliderBack);
    LoadSkinImagePremultiplied("realtime\\cu_map_thmub.png", m_thumb);
    LoadSkinImagePremultiplied("realtime\\cu_map_thmub_sel.png", m_thumbHeld);
}

// Defined here, where CZImgSliderCtrl is a complete type, as the unique_ptr elements of m_sliders
// need in order to delete it.
CVideoParamPage::~CVideoParamPage() = default;

BOOL CVideoParamPage::OnInitDialog() {
    CParamPage::OnInitDialog();
    CreateControls();
    std::vector<PageLabel> labels;
    // The slider labels have the ids 2096, 2098, 2100, 2102 and 2104. CreateControls uses the same
    // formula, so the two must change together.
    for (int row = 0; row < 5; ++row) labels.push_back({2096 + 2 * row, kImageSliderRows[row].key});
    // A row without a label puts its text on the control itself: framePriority has labelId 0, so
    // its text goes to the check box 2071.
    for (const EncodeRow& row : kEncodeRows) labels.push_back({row.labelId ? row.labelId : row.id, row.key});
    for (const PageLabel& label : std::vector<PageLabel>{{2117, L"tm_color"},
                                                         {2119, L"tm_X"},
                                                         {2121, L"tm_Y"},
                                                         {2118, L"txt_color"},
                                                         {2120, L"txt_X"},
                                                         {2122, L"txt_Y"},
                                                         {2123, L"osd_data"},
                                                         {IDC_SHOW_TIME, L"show_tm_enable"},
                                                         {IDC_SHOW_TEXT, L"show_txt_enable"},
                                                         {IDC_SHOW_STREAM, L"show_stream"}})
        labels.push_back(label);
    SetLabelTexts(labels);
    // From here on, lists, sliders and edits take their accessible names from their labels, which
    // is why SetLabelTexts has to run first.
    for (const EncodeRow& row : kEncodeRows)
        if (row.labelId) GetDlgItem(this, row.id)->setAccessibleName(GetDlgItem(this, row.labelId)->accessibleName());
    for (int row = 0; row < 5; ++row)
        Slider(row)->setAccessibleName(GetDlgItem(this, 2096 + 2 * row)->accessibleName());
    for (auto [id, labelId] : {std::pair{IDC_TIME_X, 2119},
                               {IDC_TIME_Y, 2121},
                               {IDC_TEXT_X, 2120},
                               {IDC_TEXT_Y, 2122},
                               {IDC_OSD_TEXT, 2123}})
        GetDlgItem(this, id)->setAccessibleName(GetDlgItem(this, labelId)->accessibleName());
    const QString timeColour = GetDlgItem(this, 2117)->accessibleName();
    const QString textColour = GetDlgItem(this, 2118)->accessibleName();
    GetDlgItem(this, IDC_TIME_COLOUR)->setAccessibleName(timeColour);
    GetDlgItem(this, IDC_TEXT_COLOUR)->setAccessibleName(textColour);
    GetDlgItem(this, IDC_TIME_PLACE)->setAccessibleName(QString::fromStdWString(Text(L"realtime", L"timetip")));
    GetDlgItem(this, IDC_TEXT_PLACE)->setAccessibleName(QString::fromStdWString(Text(L"realtime", L"texttip")));
    auto* defaults = static_cast<CImgButton*>(GetDlgItem(this, IDC_DEFAULT));
    defaults->setText(QString::fromStdWString(Text(L"public", L"default")));
    defaults->setAccessibleName(defaults->text());
    ShareComboArrows();
    // These start switched off. EnableOsdButtons later opens the colour buttons, the place buttons
    // and the text edit according to the two check boxes; it leaves the four coordinate edits
    // alone, which are written through SetOsdPosition.
    for (int id : {IDC_TIME_X, IDC_TIME_Y, IDC_TEXT_X, IDC_TEXT_Y, IDC_OSD_TEXT, IDC_TIME_COLOUR, IDC_TEXT_COLOUR,
                   IDC_TIME_PLACE, IDC_TEXT_PLACE})
        GetDlgItem(this, id)->setEnabled(false);

    // The capability cache only: the sheet filled it when it was built.
    const std::string gu = m_channel.puId;
    DeviceAbilityRecord record{};
    // The cache key is the device part of the channel id with the domain id appended directly,
    // without a separator.
    const bool hasAbility =
        m_videoContext.FindDeviceAbility(&record, GetGuIdField(gu, kGuIdDeviceId) + m_channel.domainId) != 0;
    const ChannelAbility ability = hasAbility ? ReadChannelAbility(record) : ChannelAbility();
    // Without a cached record nothing is switched off here, and FillLists is given a null ability,
    // so it works from the ranges alone.
    if (hasAbility) {
        for (int row = 0; row < 5; ++row)
            Slider(row)->EnableSlider((ability.imageAdjustMask & kImageSliderRows[row].abilityBit) ? TRUE : FALSE);
        const bool audio = (ability.featureFlags & kFeatureAudio) != 0;
        // FillLists makes no call that switches a control on, so it does not undo this for a
        // device without audio.
        for (int id : {IDC_AUDIO, IDC_AUDIO_CODEC, IDC_AUDIO_INPUT}) GetDlgItem(this, id)->setEnabled(audio);
    }

    VideoCfgRef video(Context().DeviceConfig());
    if (!video) return TRUE;
    EncodeParameter lowest{}, highest{};
    DisplayParameter lowDisplay{}, highDisplay{};
    OSDParameter lowOsd{}, highOsd{};
    // All three ranges are needed. If one cannot be read, the page still opens, but its lists stay
    // empty and LoadParams is not reached, so no stored value is shown against unknown limits.
    if (video->GetEncodeRange(&lowest, &highest) != 0 || video->GetDisplayRange(&lowDisplay, &highDisplay) != 0 ||
        video->GetOSDRange(&lowOsd, &highOsd) != 0)
        return TRUE;
    for (int row = 0; row < 5; ++row) {
        // The limits come as two whole records, one with the lowest and one with the highest value
        // of the fields; Field picks the same row from both.
        Slider(row)->SetRange(PictureParamModel::Field(lowDisplay, row), PictureParamModel::Field(highDisplay, row));
        Slider(row)->SetAvailablePos(PictureParamModel::Field(highDisplay, row));
    }
    const int stream = StreamDigit(gu);
    // A stream digit above 3 has no entry in the record: such a channel gets the lists of the ranges.
    FillLists(hasAbility && stream <= 3 ? &ability : nullptr, stream, lowest, highest, lowOsd);
    // Comes after FillLists because a stored value can be selected only in a list that is already
    // filled, and because FillLists ends by clearing the selections.
    LoadParams();
    return TRUE;
}

// Fills the lists and switches off what the device does not offer. A negative lowest value is the
// sign for that: the control is disabled and its list stays empty. ReadEncode then keeps the
// stored value of a disabled bound control, so such a field goes back as it came. The ability,
// when given, is indexed by the stream: stream 1 uses maxFrameRate[1] and resolutionMask[1].
void CVideoParamPage::FillLists(const ChannelAbility* ability, int stream, const EncodeParameter& lowest,
                                const EncodeParameter& highest, const OSDParameter& lowestOsd) {
    auto combo = [this](int id) { return qobject_cast<QComboBox*>(GetDlgItem(this, id)); };
    auto fill = [&](int id, int minimum, const ValueItems& items) {
        if (minimum < 0)
            combo(id)->setEnabled(false);
        else
            FillComboItems(combo(id), items);
    };
    // The data of the two entries are the ends of the device's range, not constants: PAL carries
    // the lowest value and NTSC the highest.
    fill(IDC_FORMAT, lowest.videoFormat, {{L"PAL", lowest.videoFormat}, {L"NTSC", highest.videoFormat}});
    // With an ability, the frame rate, codec and resolution lists go round the fill helper, so a
    // negative minimum does not switch them off. A maxFrameRate of 25 asks for the numbers 1 to
    // 25.
    if (ability)
        FillComboItems(combo(IDC_FRAME_RATE), NumberItems(1, static_cast<int>(ability->maxFrameRate[stream])));
    else
        fill(IDC_FRAME_RATE, lowest.frameRate, NumberItems(lowest.frameRate, highest.frameRate));
    fill(IDC_IFRAME, lowest.iFrameInterval, NumberItems(lowest.iFrameInterval, highest.iFrameInterval));
    if (ability) {
        FillComboItems(combo(IDC_CODEC), CodecItems(&ability->codecMask));
        FillComboItems(combo(IDC_RESOLUTION), ResolutionItems(&ability->resolutionMask[stream]));
    } else {
        fill(IDC_CODEC, lowest.videoType, CodecItems(nullptr));
        fill(IDC_RESOLUTION, lowest.resolution, ResolutionItems(nullptr));
    }
    fill(IDC_BITRATE_TYPE, lowest.bitRateType, {{L"ABR", 0}, {L"CBR", 1}, {L"VBR", 2}, {L"FixQP", 3}});
    ValueItems quality;
    const wchar_t* qualityKeys[] = {L"pic_best", L"pic_good", L"pic_better", L"pic_bad", L"pic_poor", L"pic_worst"};
    // The position in the array is the value stored in QpValue: 0 for pic_best up to 5 for
    // pic_worst. Reordering the keys would change what is sent.
    for (int i = 0; i < 6; ++i) quality.push_back({Text(L"realtime", qualityKeys[i]), i});
    fill(IDC_QUALITY, lowest.QpValue, quality);
    fill(IDC_CODE_RATE, lowest.codeRate, CodeRateItems());
    fill(IDC_PROFILE, lowest.encodeLevel, {{L"Baseline Profile", 0}, {L"Main Profile", 1}, {L"High Profile", 2}});
    fill(IDC_AUDIO_CODEC, lowest.audioType, {{L"G711A", 21}, {L"G711U", 22}});
    fill(IDC_AUDIO_INPUT, lowest.audioInputMode,
         {{Text(L"realtime", L"input_mic"), 0}, {Text(L"realtime", L"input_line"), 1}});
    // Check boxes have no list to fill, so the test for a negative minimum that the helper makes
    // for lists is written out for them.
    if (lowest.framePriority < 0) GetDlgItem(this, IDC_FRAME_PRIORITY)->setEnabled(false);
    if (lowest.audioEnable < 0) GetDlgItem(this, IDC_AUDIO)->setEnabled(false);
    if (lowestOsd.displayTimeEnable < 0) GetDlgItem(this, IDC_SHOW_TIME)->setEnabled(false);
    if (lowestOsd.displayTextEnable < 0) {
        GetDlgItem(this, IDC_SHOW_TEXT)->setEnabled(false);
        GetDlgItem(this, IDC_OSD_TEXT)->setEnabled(false);
    } else {
        qobject_cast<QLineEdit*>(GetDlgItem(this, IDC_OSD_TEXT))->setMaxLength(32);
    }
    // A QComboBox selects its first entry when items are added to an empty list. Clearing that
    // keeps a list blank until a value has really been read, instead of showing the first entry as
    // if it were the device's setting.
    for (int id : {IDC_FORMAT, IDC_FRAME_RATE, IDC_IFRAME, IDC_CODEC, IDC_RESOLUTION, IDC_BITRATE_TYPE, IDC_QUALITY,
                   IDC_CODE_RATE, IDC_PROFILE, IDC_AUDIO_CODEC, IDC_AUDIO_INPUT})
        combo(id)->setCurrentIndex(-1);
}

void CVideoParamPage::LoadParams() {
    // A group whose read failed keeps its controls empty and is never sent.
    if (m_encode.Load() == PageLoad::Loaded) {
        ShowEncode();
        // The baseline is read back from the controls, not copied from the stored record. A
        // control may be unable to show a stored value exactly, and an untouched page must compare
        // equal to its own baseline.
        m_encode.MarkShown(ReadEncode());
    }
    if (m_display.Load() == PageLoad::Loaded) {
        ShowDisplay(m_display.Stored());
        m_display.MarkShown(ReadDisplay());
    }
    if (m_osd.Load() == PageLoad::Loaded) {
        ShowOsd();
        // The OSD baseline is kept in the page itself, because ApplyPage needs it field by field
        // for KeepUntouchedFields.
        m_shownOsd = ReadOsd();
    }
}

void CVideoParamPage::ShowEncode() {
    FillControls(this, EncodeBindings(), &m_encode.Stored());
    // Follows FillControls and works on the same bindings. The callback words a device value as
    // its plain number, whichever control it belongs to.
    KeepDeviceValues(this, EncodeBindings(), &m_encode.Stored(), [](int, int value) { return std::to_wstring(value); });
    auto* rates = qobject_cast<QComboBox*>(GetDlgItem(this, IDC_CODE_RATE));
    // Remembers the exact rate next to the list position that stands for it. If the device runs at
    // 1500 and the list has no such step, the step found by RoundCodeRate is selected, yet
    // ReadEncode still returns 1500 while that position stays selected. An index of -1 means that
    // no position stands for the device's rate.
    m_deviceCodeRate = m_encode.Stored().codeRate;
    m_codeRateShownIndex = -1;
    if (rates->isEnabled() && m_encode.Stored().codeRate > 0) {
        // Shown at the step above it; sent unchanged while that choice stays.
        rates->setCurrentIndex(rates->findData(RoundCodeRate(m_encode.Stored().codeRate)));
        m_codeRateShownIndex = rates->currentIndex();
    }
}

// Takes the record as a parameter, because it shows the device's defaults for LoadDefaultPicture
// as well as the stored values.
void CVideoParamPage::ShowDisplay(const DisplayParameter& values) {
    for (int row = 0; row < 5; ++row) Slider(row)->SetPos(PictureParamModel::Field(values, row));
}

void CVideoParamPage::ShowOsd() {
    FillControls(this, OsdBindings(), &m_osd.Stored());
    // The colours go into members, and the update below repaints the swatches that paintEvent
    // draws from them.
    m_timeColour = static_cast<COLORREF>(m_osd.Stored().timeDisplayColor);
    m_textColour = static_cast<COLORREF>(m_osd.Stored().textDisplayColor);
    EnableOsdButtons();
    update();
}

// Makes the OSD controls follow the two check boxes. It runs after a load and on clicks on those
// boxes, so both ways lead to the same state.
void CVideoParamPage::EnableOsdButtons() {
    auto checked = [this](int id) { return static_cast<CZCheckBox*>(GetDlgItem(this, id))->GetCheck() != 0; };
    const bool time = checked(IDC_SHOW_TIME), text = checked(IDC_SHOW_TEXT);
    GetDlgItem(this, IDC_TIME_COLOUR)->setEnabled(time);
    GetDlgItem(this, IDC_TIME_PLACE)->setEnabled(time);
    GetDlgItem(this, IDC_TEXT_COLOUR)->setEnabled(text);
    GetDlgItem(this, IDC_TEXT_PLACE)->setEnabled(text);
    GetDlgItem(this, IDC_OSD_TEXT)->setEnabled(text);
}

EncodeParameter CVideoParamPage::ReadEncode() {
    // Starts from the stored record so that fields without a control on this page go back
    // unchanged.
    EncodeParameter fresh = m_encode.Stored();
    ReadControls(this, EncodeBindings(), &fresh);
    // A list the device does not offer (switched off) keeps the device's value.
    for (const FieldBinding& binding : EncodeBindings())
        if (!GetDlgItem(this, binding.controlId)->isEnabled())
            StoreFieldNumber(&fresh, *binding.field, FieldNumber(&m_encode.Stored(), *binding.field));
    auto* rates = qobject_cast<QComboBox*>(GetDlgItem(this, IDC_CODE_RATE));
    // The comparison is by position, so choosing another rate and then returning to the first one
    // also brings back the device's exact rate. A different choice sends the value of the list
    // entry.
    if (m_codeRateShownIndex >= 0 && rates->currentIndex() == m_codeRateShownIndex)
        fresh.codeRate = m_deviceCodeRate;
    else
        fresh.codeRate = GetComboSelValue(rates, true);
    return fresh;
}

DisplayParameter CVideoParamPage::ReadDisplay() {
    DisplayParameter fresh{};
    // The record starts zeroed and receives the five slider values; nothing is taken over from the
    // stored one.
    for (int row = 0; row < 5; ++row) PictureParamModel::SetField(fresh, row, Slider(row)->GetPos());
    return fresh;
}

OSDParameter CVideoParamPage::ReadOsd() {
    // Unlike ReadEncode this starts from zero, so whatever the controls do not hold has to be
    // copied by hand. Without the lines below, the frame and box sizes would go out as 0.
    OSDParameter fresh{};
    fresh.maxWidth = m_osd.Stored().maxWidth;
    fresh.maxHeight = m_osd.Stored().maxHeight;
    fresh.timeDisplayW = m_osd.Stored().timeDisplayW;
    fresh.timeDisplayH = m_osd.Stored().timeDisplayH;
    fresh.textDisplayW = m_osd.Stored().textDisplayW;
    fresh.textDisplayH = m_osd.Stored().textDisplayH;
    // A switched-off text edit keeps its text: it travels as shown.
    QWidget* text = GetDlgItem(this, IDC_OSD_TEXT);
    // The edit is switched on just for the read and then returned to its former state, so reading
    // the page leaves no trace on it.
    const bool textEnabled = text->isEnabled();
    text->setEnabled(true);
    ReadControls(this, OsdBindings(), &fresh);
    text->setEnabled(textEnabled);
    fresh.timeDisplayColor = static_cast<int32_t>(m_timeColour);
    fresh.textDisplayColor = static_cast<int32_t>(m_textColour);
    return fresh;
}

BOOL CVideoParamPage::ApplyPage() {
    VideoCfgRef video(Context().DeviceConfig());
    if (!video) return TRUE;
    // The callbacks in this method replace the whole record with what the controls hold and return
    // true, as there is no input check on this page that could stop them.
    const PageApply display = m_display.Apply([this](DisplayParameter& fresh) {
        fresh = ReadDisplay();
        return true;
    });
    // A refusal ends the apply at once. Groups accepted before it stay changed on the device,
    // since nothing here takes them back.
    if (display == PageApply::Refused) {
        ShowPageMessage(L"realtime", L"E_show_param");
        return FALSE;
    }
    const PageApply encode = m_encode.Apply([this](EncodeParameter& fresh) {
        fresh = ReadEncode();
        return true;
    });
    if (encode == PageApply::Refused) {
        ShowPageMessage(L"realtime", L"E_encode_param");
        return FALSE;
    }
    // The OSD text is a text: the fields its controls left as shown go back whole.
    const OSDParameter shownOsd = ReadOsd();
    // The controls were read once, before this call, so the values offered to the model and those
    // kept afterwards as the new baseline are the same.
    const PageApply osd = m_osd.Apply([&](OSDParameter& fresh) {
        fresh = shownOsd;
        // A field whose control still reads as in m_shownOsd gets the stored value back. A stored
        // text longer than the 32 characters the edit holds would be shown cut; left alone, it
        // still goes back in full, while an edited text replaces it.
        KeepUntouchedFields(OsdBindings(), &fresh, &m_shownOsd, &m_osd.Stored());
        return true;
    });
    if (osd == PageApply::Refused) {
        ShowPageMessage(L"realtime", L"E_OSD_param");
        return FALSE;
    }
    // The baseline moves only after a successful send. Moving it after another result would make
    // an unsent edit look untouched at the next apply.
    if (osd == PageApply::Sent) m_shownOsd = shownOsd;
    // Tested after all three attempts, so a group that was not read does not hold back the ones
    // that were.
    if (display == PageApply::NotLoaded || encode == PageApply::NotLoaded || osd == PageApply::NotLoaded) {
        // What was not read is not sent; the sheet stays open rather than close as if it had been.
        ShowPageMessage(L"public", L"p_not_read");
        return FALSE;
    }
    return TRUE;
}

void CVideoParamPage::SetOsdPosition(int kind, int x, int y) {
    // Kind 0 is the time box and 1 the text box; other values are ignored. Just the two edits
    // change here, and the device is not contacted.
    if (kind != 0 && kind != 1) return;
    qobject_cast<QLineEdit*>(GetDlgItem(this, kind == 0 ? IDC_TIME_X : IDC_TEXT_X))->setText(QString::number(x));
    qobject_cast<QLineEdit*>(GetDlgItem(this, kind == 0 ? IDC_TIME_Y : IDC_TEXT_Y))->setText(QString::number(y));
}

// Here 0 means the time and every other kind the text. The colour stays in the page until an apply
// sends it, and the repaint shows it in the swatch.
void CVideoParamPage::SetOsdColour(int kind, COLORREF colour) {
    (kind == 0 ? m_timeColour : m_textColour) = colour;
    update();
}

// Puts the device's default picture on the sliders without touching the model, so the defaults are
// a proposal: they reach the device with the next apply, and until then the stored record stays as
// it was.
void CVideoParamPage::LoadDefaultPicture() {
    CWaitCursor wait;
    VideoCfgRef video(Context().DeviceConfig());
    if (!video) return;
    DisplayParameter defaults{};
    // The closing 1 asks for the defaults, and 0 is the success result. After a failure the
    // sliders keep their positions.
    if (video->GetDisplayParameter(m_channel.puId.c_str(), m_channel.domainId.c_str(), m_channel.route.c_str(),
                                   &defaults, 1) == 0)
        ShowDisplay(defaults);
}

void CVideoParamPage::ChooseColour(int kind) {
    const QColor chosen = QColorDialog::getColor(QColor(), this);
    // A cancelled colour dialog returns an invalid QColor, which leaves the present colour alone.
    if (chosen.isValid()) SetOsdColour(kind, FromQColor(chosen));
}

// Describes one OSD box to the position dialog. Position, colour and text come from the page
// rather than from the stored record, so edits not yet applied are seen there too; the sizes come
// from the stored record because no control holds them.
void CVideoParamPage::OpenPosition(int kind) {
    auto number = [this](int id) {
        return LeadingNumber(qobject_cast<QLineEdit*>(GetDlgItem(this, id))->text().toStdWString());
    };
    // Zeroed first, and only the half that belongs to the kind is filled: for the time box the
    // text fields stay 0, and the other way round.
    OSDParameter box{};
    box.maxWidth = m_osd.Stored().maxWidth;
    box.maxHeight = m_osd.Stored().maxHeight;
    if (kind == 0) {
        box.displayTimeEnable = static_cast<CZCheckBox*>(GetDlgItem(this, IDC_SHOW_TIME))->GetCheck();
        box.timeDisplayColor = static_cast<int32_t>(m_timeColour);
        box.timeDisplayX = number(IDC_TIME_X);
        box.timeDisplayY = number(IDC_TIME_Y);
        box.timeDisplayW = m_osd.Stored().timeDisplayW;
        box.timeDisplayH = m_osd.Stored().timeDisplayH;
    } else {
        box.displayTextEnable = static_cast<CZCheckBox*>(GetDlgItem(this, IDC_SHOW_TEXT))->GetCheck();
        box.textDisplayColor = static_cast<int32_t>(m_textColour);
        box.textDisplayX = number(IDC_TEXT_X);
        box.textDisplayY = number(IDC_TEXT_Y);
        StoreFieldText(&box, *WireField(kOsdFields, "textDisplayData"),
                       qobject_cast<QLineEdit*>(GetDlgItem(this, IDC_OSD_TEXT))->text().toStdWString());
        box.textDisplayW = m_osd.Stored().textDisplayW;
        box.textDisplayH = m_osd.Stored().textDisplayH;
    }
    ZPlayChannelInfo channel{};
    // The ids go into fixed-size fields, so each copy is told the size of its own destination;
    // passing another field's size would break that bound.
    CopyTextToField(channel.channelId, sizeof channel.channelId, m_channel.puId.c_str());
    CopyTextToField(channel.domainId, sizeof channel.domainId, m_channel.domainId.c_str());
    CopyTextToField(channel.domainRoute, sizeof channel.domainRoute, m_channel.route.c_str());
    CWatchedWindow<COSDRectDlg> dialog(m_videoContext, channel, kind, box, this);
    // The box is not read after the dialog has run, so a position chosen there reaches the page by
    // way of SetOsdPosition, not through this record.
    dialog->DoModal();
}

// Routes button commands and check box clicks. Both kinds of message end here with 0, even for ids
// that are not handled, so the base class does not see them; a new button on this page needs its
// own case.
LRESULT CVideoParamPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        switch (LOWORD(wParam)) {
        case IDC_TIME_COLOUR:
            ChooseColour(0);
            break;
        case IDC_TEXT_COLOUR:
            ChooseColour(1);
            break;
        case IDC_TIME_PLACE:
            OpenPosition(0);
            break;
        case IDC_TEXT_PLACE:
            OpenPosition(1);
            break;
        case IDC_DEFAULT:
            LoadDefaultPicture();
            break;
        default:
            break;
        }
        return 0;
    }
    // The message carries a pointer to an NMHDR in lParam, so null is ruled out before the id is
    // read. Only the two OSD boxes govern other controls; the remaining check boxes are simply
    // read at the next apply.
    if (msg == WM_CHECKBOX_CLICKED && lParam != 0) {
        const int id = static_cast<int>(reinterpret_cast<const NMHDR*>(lParam)->idFrom);
        if (id == IDC_SHOW_TIME || id == IDC_SHOW_TEXT) EnableOsdButtons();
        return 0;
    }
    return CParamPage::WindowProc(msg, wParam, lParam);
}

void CVideoParamPage::paintEvent(QPaintEvent* event) {
    // The base paints first, otherwise its background would cover the colours. The swatches are
    // plain child widgets that serve as placeholders: their geometry says where the page itself
    // paints.
    CParamPage::paintEvent(event);
    QPainter painter(this);
    for (auto [id, colour] : {std::pair{IDC_TIME_SWATCH, m_timeColour}, {IDC_TEXT_SWATCH, m_textColour}})
        if (QWidget* swatch = GetDlgItem(this, id)) painter.fillRect(swatch->geometry(), ToQColor(colour));
}

// Creates the controls at fixed places and gives each one its id at once, because the rest of the
// page finds them through GetDlgItem. Controls made with plain new belong to the page as their Qt
// parent; the sliders are held by m_sliders instead.
void CVideoParamPage::CreateControls() {
    auto label = [this](int id, int x, int y, int width) {
        auto* text = new CZTransStatic(this);
        SetDlgCtrlID(text, id);
        // A label is 16 high and a list or edit 22, so the offset of 3 centres the label on the
        // control beside it.
        text->setGeometry(x, y + 3, width, 16);
    };
    auto combo = [this](int id, int x, int y) {
        auto* box = new CZComboBox(this);
        SetDlgCtrlID(box, id);
        box->setGeometry(x, y, 120, 22);
    };
    auto check = [this](int id, int x, int y, int width) {
        auto* box = new CZCheckBox(this);
        SetDlgCtrlID(box, id);
        box->setGeometry(x, y, width, 20);
    };
    auto edit = [this](int id, int x, int y, int width) {
        auto* line = new CZEdit(this);
        SetDlgCtrlID(line, id);
        line->setGeometry(x, y, width, 22);
    };
    auto button = [this](int id, int x, int y, const char* normal, const char* held) {
        auto* face = new CImgButton(12, this);
        SetDlgCtrlID(face, id);
        face->SetImages(normal, held);
        face->move(x, y);
        return face;
    };
    // Picture: two rows of sliders and the default button.
    const QPoint places[5] = {{80, 12}, {255, 12}, {430, 12}, {80, 42}, {255, 42}};
    for (int row = 0; row < 5; ++row) {
        // The label starts 70 left of its slider and is 66 wide, which leaves a gap of 4: the
        // first one spans 10 to 76, and its slider starts at 80.
        label(2096 + 2 * row, places[row].x() - 70, places[row].y(), 66);
        auto& slider = m_sliders[static_cast<size_t>(row)];
        slider = std::make_unique<CZImgSliderCtrl>(this);
        slider->SetBkColor(VideoPagePalette::kPageGround);
        // The sliders get pointers to the page's own images, not pictures of their own, so these
        // members must stay alive and in place as long as the sliders use them.
        slider->SetSharedBkImage(&m_sliderBack);
        slider->SetSharedThumbImages(&m_thumb, &m_thumbHeld);
        // The height follows the picture of the held thumb, so the constructor has to load the
        // images before this runs.
        slider->Create(WS_CHILD | WS_VISIBLE,
                       RECT{places[row].x(), places[row].y() + 4, places[row].x() + 90,
                            places[row].y() + 4 + m_thumbHeld.height()},
                       this, static_cast<UINT>(kSliderIds[row]));
        slider->SetPageStep(-1);
    }
    button(IDC_DEFAULT, 430, 42, "realtime\\cu_property_btn.jpg", "realtime\\cu_property_sel_btn.jpg");
    // Encoding: two columns of label and list.
    int top = 84;
    int column = 0;
    for (const EncodeRow& row : kEncodeRows) {
        if (row.kind != ControlKind::ComboByData) continue;
        const int x = column == 0 ? 10 : 285;
        label(row.labelId, x, top, 120);
        combo(row.id, x + 130, top);
        // The row advances only after its right column is taken, so an odd number of lists leaves
        // the last row half free.
        if (++column == 2) {
            column = 0;
            top += kImageRowHeight;
        }
    }
    // Eleven lists fill five rows and the left half of a sixth, which lies at 84 + 5 * 30 = 234.
    // This box takes the free right half, so top has not moved yet. Adding or removing a list
    // upsets this and makes the box collide with a control or leave a gap.
    check(IDC_FRAME_PRIORITY, 285, top, 130);
    top += kImageRowHeight;
    check(IDC_AUDIO, 10, top, 130);
    // The audio box stands at 264, and the extra 6 sets the OSD part off from it, so that part
    // begins at 300.
    top += kImageRowHeight + 6;
    // OSD: the time box, the text box, the stream switch.
    for (int kind = 0; kind < 2; ++kind) {
        const int x = kind == 0 ? 10 : 285;
        // Each box restarts from the same top, so the time column and the text column line up row
        // by row.
        int y = top;
        check(kind == 0 ? IDC_SHOW_TIME : IDC_SHOW_TEXT, x, y, 200);
        y += kImageRowHeight;
        label(kind == 0 ? 2117 : 2118, x, y, 90);
        auto* swatch = new QWidget(this);
        SetDlgCtrlID(swatch, kind == 0 ? IDC_TIME_SWATCH : IDC_TEXT_SWATCH);
        swatch->setGeometry(x + 100, y + 2, 40, 18);
        button(kind == 0 ? IDC_TIME_COLOUR : IDC_TEXT_COLOUR, x + 150, y, "realtime\\cu_page_color.jpg",
               "realtime\\cu_sel_page_color.jpg")
            ->setText("...");
        y += kImageRowHeight;
        label(kind == 0 ? 2119 : 2120, x, y, 40);
        edit(kind == 0 ? IDC_TIME_X : IDC_TEXT_X, x + 45, y, 50);
        label(kind == 0 ? 2121 : 2122, x + 100, y, 40);
        edit(kind == 0 ? IDC_TIME_Y : IDC_TEXT_Y, x + 145, y, 50);
        button(kind == 0 ? IDC_TIME_PLACE : IDC_TEXT_PLACE, x + 205, y, "realtime\\cu_page_color.jpg",
               "realtime\\cu_sel_page_color.jpg")
            ->setText("...");
    }
    // The loop moved only its own y, so top still marks the start of the OSD part. Its three rows
    // at 300, 330 and 360 are skipped here, which puts the text edit and the stream switch at 390.
    top += 3 * kImageRowHeight;
    label(2123, 285, top, 40);
    edit(IDC_OSD_TEXT, 330, top, 180);
    check(IDC_SHOW_STREAM, 10, top, 200);
}
