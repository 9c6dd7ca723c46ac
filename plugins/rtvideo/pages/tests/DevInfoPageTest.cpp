// The device information page against the simulated CMS: it reads once when
// first shown, fills its eleven read-only edits, never sends anything, and
// stays empty without a message when the device does not answer in full. Its
// picture is kept in the test artifacts.
#include <QDir>
#include <QLineEdit>

#include "pages/tests/PageTestSupport.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/rtvideo/pages/CDevInfoPage.h"
#include "tests/support/cms/SimElement.h"

namespace {

// One row ties a record field to its edit, its label and the texts both must show. The table fills
// the simulator and checks the page, so the two cannot drift apart.
struct Shown {
    const char* field;
    int editId;
    int labelId;
    const char* value;
    const char* label;
};
// Values are texts even for counts, because they are compared with what the edits display.
const Shown kShown[] = {
    {"manuInfo", 2082, 2125, "Zevo Vision", "Manufacturer"},
    {"releaseDate", 2086, 2127, "2024-03-18", "Release date"},
    {"devVersion", 2090, 2128, "V2.4.1 build 1187", "Device version"},
    {"puType", 2097, 2130, "3", "Device type"},
    {"puSubType", 2099, 2131, "12", "Sub-type"},
    {"hwVersion", 2094, 2129, "HW-B2", "Hardware version"},
    {"channelNum", 2101, 2132, "16", "Channels"},
    {"diNum", 2103, 2133, "8", "Alarm inputs"},
    {"doNum", 2105, 2134, "4", "Alarm outputs"},
    {"RS485Num", 2107, 2135, "2", "RS-485 ports"},
    {"RS232Num", 2109, 2136, "1", "RS-232 ports"},
};

class DevInfoPageTest : public SimPageTest {
protected:
    // `without` names one field to leave out, which makes the answer incomplete; null stores all
    // of them.
    void StoreInfo(const char* without = nullptr) {
        cmssim::SimElement fields;
        for (const Shown& row : kShown)
            if (!without || std::string(without) != row.field) fields.Add(row.field, row.value);
        state->Store("DeviceInfo", kPu, fields);
    }
    void SetUp() override {
        SimPageTest::SetUp();
        // Constructed but not created: CreatePage does the reading, so a test can still choose
        // what the simulator holds.
        page = std::make_unique<CDevInfoPage>(context, PageTarget{kPu, "1000", "1000\\1001"});
    }
    // Null when the id is missing or belongs to another kind of control; the callers use the
    // result unchecked.
    QLineEdit* Edit(CDevInfoPage& on, int id) { return qobject_cast<QLineEdit*>(GetDlgItem(&on, id)); }

    // Declared before `page`, so it is destroyed after it. The other way round, the sheet would
    // delete a child that the unique_ptr also owns.
    QWidget sheet;
    std::unique_ptr<CDevInfoPage> page;
};

TEST_F(DevInfoPageTest, ShowsWhatTheDeviceReportsAndSendsNothing) {
    StoreInfo();
    EXPECT_EQ(Count("GetDeviceInfo"), 0u) << "a page that is not shown asks nothing";
    page->CreatePage(&sheet);
    ASSERT_EQ(Count("GetDeviceInfo"), 1u);
    EXPECT_EQ(LastField("GetDeviceInfo", "puId"), kPu);
    EXPECT_EQ(LastField("GetDeviceInfo", "domainId"), "1000");
    for (const Shown& row : kShown) {
        SCOPED_TRACE(row.field);
        EXPECT_EQ(Edit(*page, row.editId)->text(), row.value);
        // Read through the "text" property, so the check does not depend on the label's class.
        EXPECT_EQ(GetDlgItem(page.get(), row.labelId)->property("text").toString(), row.label);
        EXPECT_TRUE(Edit(*page, row.editId)->isReadOnly());
        EXPECT_EQ(Edit(*page, row.editId)->accessibleName(), row.label);
    }

    const size_t before = sim.Requests().size();
    // Read-only stops the operator but not setText. The edit now differs from the record, so an
    // apply that compared and sent changes would be caught.
    Edit(*page, 2082)->setText("edited");
    EXPECT_EQ(page->ApplyPage(), TRUE);
    EXPECT_EQ(page->ApplyPage(), TRUE);
    EXPECT_EQ(sim.Requests().size(), before) << "apply and OK never send from this page";
    EXPECT_TRUE(context.messages.empty());

    // Puts the reported text back so that the saved picture shows the device's values.
    Edit(*page, 2082)->setText("Zevo Vision");
    sheet.resize(page->size());
    page->show();
    QDir().mkpath(ZEVO_ARTIFACT_DIR);
    EXPECT_TRUE(sheet.grab().save(QString(ZEVO_ARTIFACT_DIR) + "/page_device_info.png"));
}

TEST_F(DevInfoPageTest, AnIncompleteOrFailedAnswerFillsNothingAndSaysNothing) {
    // The first case answers with ten of the eleven fields, so a page that filled edits one by one
    // would show those ten. The second stores a full record and has the request refused.
    const struct {
        const char* what;
        const char* missing;
        int failWith;
    } cases[] = {{"answer without a field", "RS232Num", 0}, {"refused", nullptr, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StoreInfo(c.missing);
        if (c.failWith) state->Fail("GetDeviceInfo", c.failWith);
        // Each case needs a page of its own because the reading takes place at creation.
        CDevInfoPage fresh(context, PageTarget{kPu, "1000", "1000"});
        fresh.CreatePage(&sheet);
        for (const Shown& row : kShown) EXPECT_EQ(Edit(fresh, row.editId)->text(), "") << row.field;
        EXPECT_TRUE(context.messages.empty());
        // Clears the failure so that it cannot reach a later case.
        state->Heal("GetDeviceInfo");
    }
}

}  // namespace
