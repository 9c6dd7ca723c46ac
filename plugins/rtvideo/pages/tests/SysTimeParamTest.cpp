// The system time page against the simulated CMS: the mode the device's two
// records choose, what each mode's Apply sends (and that a second Apply sends
// nothing), and the PC's zone from the system's zone database. What the
// operator sees: radios on the page's ground, texts that fit in both
// languages, and the zones named in Chinese in the Chinese texts.
#include <QComboBox>
#include <QImage>
#include <QLineEdit>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>

#include "controls/CZRadioButton.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowMessages.h"
#include "plugins/rtvideo/pages/CSysTimeParam.h"
#include "plugins/rtvideo/pages/tests/DevParamTestSupport.h"
#include "tests/support/ClippedTexts.h"

namespace {

using TimePage = CSysTimeParam;

// The process's zone for one test, back to what it was afterwards.
class ScopedZone {
public:
    explicit ScopedZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedZone() {
        if (m_old.empty())
            unsetenv("TZ");
        else
            setenv("TZ", m_old.c_str(), 1);
        tzset();
    }

private:
    std::string m_old;
};

class SysTimeParamTest : public DevParamPageTest {
protected:
    std::unique_ptr<TimePage> Open() {
        auto page = std::make_unique<TimePage>(context, Target());
        page->CreatePage(&sheet);
        return page;
    }
    static bool Checked(TimePage& page, int id) {
        return dynamic_cast<CZRadioButton*>(GetDlgItem(&page, id))->GetCheck();
    }
    static void Click(TimePage& page, int id) { page.WindowProc(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    static int Zone(TimePage& page) {
        return qobject_cast<QComboBox*>(GetDlgItem(&page, TimePage::kZoneListId))->currentData().toInt();
    }
    void SetSync(int syncEnable, int ntpEnable) {
        cmssim::SimElement time = cmssim::DefaultDeviceTime();
        time.SetChild("syncEnable", std::to_string(syncEnable));
        state->Store("DeviceTime", kPu, time);
        cmssim::SimElement ntp = cmssim::DefaultDeviceNtpInfo();
        ntp.SetChild("ntpEnable", std::to_string(ntpEnable));
        state->Store("DeviceNTPInfo", kPu, ntp);
    }
    size_t Sets() const { return Count("SetDeviceTime") + Count("SetDeviceNTPInfo"); }
};

TEST(SysTimeZoneTest, ThePcZoneComesFromTheZoneDatabaseInWholeHours) {
    const struct {
        const char* zone;
        int hours;
    } cases[] = {{"Asia/Tokyo", 9}, {"UTC", 0}, {"Asia/Kolkata", 5}, {"America/St_Johns", -3}};
    for (const auto& c : cases) {
        ScopedZone zone(c.zone);
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        if (std::string(c.zone) == "America/St_Johns" && local.tm_isdst > 0) continue;  // -2:30 in summer
        EXPECT_EQ(TimePage::PcTimeZoneHours(99), c.hours) << c.zone;
    }
}

TEST_F(SysTimeParamTest, TheDevicesRecordsChooseTheModeAndAnUntouchedOkSendsNothing) {
    const struct {
        int sync;
        int ntp;
        int mode;
        int sub;
    } cases[] = {{0, 1, TimePage::kSyncId, TimePage::kNtpId},
                 {1, 1, TimePage::kSyncId, TimePage::kCmsId},
                 {1, 0, TimePage::kSyncId, TimePage::kCmsId},
                 {0, 0, TimePage::kManualId, TimePage::kNoSyncId}};
    ScopedZone zone("Asia/Tokyo");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.sync) + "/" + std::to_string(c.ntp));
        SetSync(c.sync, c.ntp);
        sim.ClearRequests();
        auto page = Open();
        EXPECT_TRUE(Checked(*page, c.mode));
        EXPECT_TRUE(Checked(*page, c.sub));
        EXPECT_EQ(GetDlgItem(page.get(), TimePage::kDateId)->isEnabled(), c.mode == TimePage::kManualId);
        if (c.mode == TimePage::kManualId) {
            EXPECT_EQ(Zone(*page), 9) << "manual: the PC's zone";
            continue;  // a manual apply always sets the clock
        }
        EXPECT_EQ(Zone(*page), 8);
        EXPECT_EQ(page->ApplyPage(), TRUE);
        // Both on: the CMS wins, and the first OK turns the device's NTP off.
        EXPECT_EQ(Sets(), c.sync && c.ntp ? 1u : 0u);
        EXPECT_TRUE(context.messages.empty());
    }
    SetSync(0, 1);
    auto page = Open();
    SaveShot(*page, "page_time");
}

TEST_F(SysTimeParamTest, EachModeSendsOnlyWhatItChanges) {
    const struct Case {
        const char* what;
        int sync;
        int ntp;
        std::function<void(TimePage&)> edit;
        const char* timeSets;  // "syncEnable/setFlag" of each SetDeviceTime, in order
        const char* ntpSets;   // "ntpEnable/server" of each SetDeviceNTPInfo
    } cases[] = {
        {"NTP: a new server", 0, 1,
         [](TimePage& p) {
             qobject_cast<QLineEdit*>(GetDlgItem(&p, TimePage::kNtpServerId))->setText("time.example.org");
         },
         "", "1/time.example.org;"},
        {"NTP to CMS", 0, 1, [](TimePage& p) { Click(p, TimePage::kCmsId); }, "1/2;", "0/pool.ntp.org;"},
        {"CMS to NTP", 1, 0, [](TimePage& p) { Click(p, TimePage::kNtpId); }, "0/2;", "1/pool.ntp.org;"},
        {"NTP to none", 0, 1, [](TimePage& p) { Click(p, TimePage::kNoSyncId); }, "", "0/pool.ntp.org;"},
        {"CMS to none", 1, 0, [](TimePage& p) { Click(p, TimePage::kNoSyncId); }, "0/2;", ""},
        {"CMS: a zone change alone", 1, 0,
         [](TimePage& p) { qobject_cast<QComboBox*>(GetDlgItem(&p, TimePage::kZoneListId))->setCurrentIndex(3); }, "",
         ""},
        {"manual on a CMS device keeps the synchronisation", 1, 0, [](TimePage& p) { Click(p, TimePage::kManualId); },
         "1/1;", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetSync(c.sync, c.ntp);
        sim.ClearRequests();
        context.messages.clear();
        auto page = Open();
        c.edit(*page);
        EXPECT_EQ(page->ApplyPage(), TRUE);
        EXPECT_TRUE(context.messages.empty());
        std::string timeSets, ntpSets;
        for (const auto& request : sim.RequestsOfType("SetDeviceTime"))
            timeSets += request.message.Field("syncEnable").value_or("?") + "/" +
                        request.message.Field("setFlag").value_or("?") + ";";
        for (const auto& request : sim.RequestsOfType("SetDeviceNTPInfo"))
            ntpSets += request.message.Field("ntpEnable").value_or("?") + "/" +
                       request.message.Field("ntpServerIp").value_or("?") + ";";
        EXPECT_EQ(timeSets, c.timeSets);
        EXPECT_EQ(ntpSets, c.ntpSets);
        if (std::string(c.what).rfind("manual", 0) == 0) continue;
        const size_t sent = Sets();
        EXPECT_EQ(page->ApplyPage(), TRUE);
        EXPECT_EQ(Sets(), sent) << "a second Apply sends nothing";
    }
}

TEST_F(SysTimeParamTest, ARefusedRequestKeepsTheStoredFlagsSoTheNextApplySendsAgain) {
    SetSync(0, 1);
    auto page = Open();
    Click(*page, TimePage::kCmsId);
    state->Fail("SetDeviceNTPInfo", 1);
    EXPECT_EQ(page->ApplyPage(), FALSE);
    ASSERT_EQ(context.messages.size(), 1u);
    EXPECT_EQ(context.messages[0].text, L"The NTP settings could not be saved.");
    EXPECT_EQ(page->StoredNtp().ntpEnable, 1);
    EXPECT_EQ(Count("SetDeviceTime"), 0u) << "the first failure ends the apply";
}

TEST_F(SysTimeParamTest, RadiosStandOnThePagesGround) {
    auto page = Open();
    const QImage shot = page->grab().toImage();
    const QColor ground = shot.pixelColor(1, 1);
    for (int id : {TimePage::kManualId, TimePage::kSyncId, TimePage::kCmsId, TimePage::kNtpId, TimePage::kNoSyncId}) {
        const QWidget* radio = GetDlgItem(page.get(), id);
        // Above the circle and the text: only the radio's ground.
        EXPECT_EQ(shot.pixelColor(radio->x() + 1, radio->y() + 1).name().toStdString(), ground.name().toStdString())
            << id;
    }
}

TEST_F(SysTimeParamTest, TextsFitAndTheChineseZonesAreNamedInChinese) {
    for (const char* file : {"culanguage_en.xml", "culanguage_cn.xml"}) {
        SCOPED_TRACE(file);
        const std::string texts = std::string(ZEVO_BIN_DIR) + "/tav/language/" + file;
        ASSERT_NE(context.m_language->Load(texts.c_str(), TRUE), -1);
        auto page = Open();
        EXPECT_EQ(ClippedTexts(page.get()), std::vector<std::string>{});
        if (std::string(file) != "culanguage_cn.xml") continue;
        auto* zones = qobject_cast<QComboBox*>(GetDlgItem(page.get(), TimePage::kZoneListId));
        ASSERT_EQ(zones->count(), 26);
        for (int i = 0; i < zones->count(); ++i) {
            const QString name = zones->itemText(i);
            const int hours = zones->itemData(i).toInt();
            const QString offset = hours == 0 ? QString("(GMT)") : QString::asprintf("(GMT%+03d:00)", hours);
            EXPECT_TRUE(name.startsWith(offset + " ")) << name.toStdString() << " for " << hours << " hours";
            bool chinese = false;
            for (const QChar c : name) chinese = chinese || (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF);
            EXPECT_TRUE(chinese) << name.toStdString();
        }
    }
}

}  // namespace
