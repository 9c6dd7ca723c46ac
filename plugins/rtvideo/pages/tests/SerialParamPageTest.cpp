// The serial port page against the simulated CMS: only the port kinds the
// device reports are offered; each kind loads its own settings; one changed
// list reaches the device with every other field as it was; a value no item
// carries is neither shown nor overwritten; a device without ports refuses OK.
#include <QComboBox>

#include <functional>
#include <memory>

#include "platform/ui/DialogItems.h"
#include "plugins/rtvideo/pages/CSerialParamPage.h"
#include "plugins/rtvideo/pages/tests/DevParamTestSupport.h"

namespace {

using SerialPage = CSerialParamPage;

// Opens the serial port page on a simulated device and compares the device's stored records before
// and after ApplyPage. Open loads the page for the first kind offered, and Choose switches the
// kind as a user would, which loads the other port. Port reads a stored record back as a flat set
// of fields, so a test can change one expected field and compare all the rest at once. SetPorts
// and the failures set on state affect what a page reads after them, so they come before Open or
// Choose.
class SerialParamPageTest : public DevParamPageTest {
protected:
    std::unique_ptr<SerialPage> Open() {
        auto page = std::make_unique<SerialPage>(context, Target());
        page->CreatePage(&sheet);
        return page;
    }
    static QComboBox* List(SerialPage& page, int id) { return qobject_cast<QComboBox*>(GetDlgItem(&page, id)); }
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
    // helper emits it itself.
    static void Choose(SerialPage& page, int id, int index) {
        List(page, id)->setCurrentIndex(index);
        List(page, id)->activated(index);
    }
    // Replaces the whole device record with the defaults plus these two counts, so no change from
    // an earlier call remains.
    void SetPorts(int rs485, int rs232) {
        cmssim::SimElement info = cmssim::DefaultDeviceInfo(kPu);
        info.SetChild("RS485Num", std::to_string(rs485));
        info.SetChild("RS232Num", std::to_string(rs232));
        state->Store("DeviceInfo", kPu, info);
    }
    // Records are stored per port under the device id, a bar and the port number: 0 is the RS-485
    // port and 1 the RS-232 port.
    FlatSetting Port(int serialNo) {
        return Flat(state->Stored("SerialParameter", kPu + std::string("|") + std::to_string(serialNo)));
    }
};

TEST_F(SerialParamPageTest, EachKindLoadsItsOwnSettingsAndAnUntouchedOkSendsNothing) {
    auto page = Open();
    QComboBox* kinds = List(*page, SerialPage::kKindListId);
    ASSERT_EQ(kinds->count(), 2);
    EXPECT_EQ(kinds->itemText(0), "RS-485");
    EXPECT_EQ(List(*page, SerialPage::kBaudListId)->currentText(), "9600");
    EXPECT_EQ(List(*page, SerialPage::kBaudListId)->count(), 15);
    EXPECT_EQ(List(*page, SerialPage::kDataBitsListId)->currentText(), "8");
    EXPECT_EQ(List(*page, SerialPage::kParityListId)->currentText(), "None");
    // This apply covers the first kind and the one after Choose the second; the count of zero sets
    // at the end holds for both.
    EXPECT_EQ(page->ApplyPage(), TRUE);
    SaveShot(*page, "page_serial");
    Choose(*page, SerialPage::kKindListId, 1);
    EXPECT_EQ(LastField("GetSerialParameter", "serialNo"), "1");
    EXPECT_EQ(List(*page, SerialPage::kBaudListId)->currentText(), "115.2K");
    EXPECT_EQ(page->ApplyPage(), TRUE);
    EXPECT_EQ(Count("SetSerialParameter"), 0u);
    EXPECT_TRUE(context.messages.empty());
}

TEST_F(SerialParamPageTest, OneChangedListReachesTheDeviceAndEveryOtherFieldStays) {
    // The list index is not the wire value: baud index 10 is sent as 19200 and data bits index 2
    // as 7, while parity index 2 happens to be sent as 2. kindIndex serves both as list row and as
    // port number, which works while the device reports both kinds.
    const struct Case {
        const char* what;
        int kindIndex;
        int list;
        int index;
        const char* field;
        const char* value;
    } cases[] = {
        {"RS-485 baud 19200", 0, SerialPage::kBaudListId, 10, "baudRate", "19200"},
        {"RS-485 seven data bits", 0, SerialPage::kDataBitsListId, 2, "dataBit", "7"},
        {"RS-232 two stop bits", 1, SerialPage::kStopBitsListId, 1, "stopBit", "2"},
        {"RS-232 even parity", 1, SerialPage::kParityListId, 2, "verify", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the default records, and the request list is emptied so that the
        // count of one set belongs to this case alone.
        cmssim::StoreDeviceDefaults(*state, kPu, 1);
        sim.ClearRequests();
        // Both snapshots are taken before the page opens. The one for the other port, 1 -
        // kindIndex, must come back unchanged.
        FlatSetting expected = Port(c.kindIndex);
        FlatSetting other = Port(1 - c.kindIndex);
        expected[c.field] = c.value;
        auto page = Open();
        if (c.kindIndex != 0) Choose(*page, SerialPage::kKindListId, c.kindIndex);
        // Only the index is set here, without activated, and the new value still has to reach the
        // device on apply.
        List(*page, c.list)->setCurrentIndex(c.index);
        EXPECT_EQ(page->ApplyPage(), TRUE);
        EXPECT_EQ(Count("SetSerialParameter"), 1u);
        EXPECT_EQ(Port(c.kindIndex), expected);
        EXPECT_EQ(Port(1 - c.kindIndex), other);
        EXPECT_EQ(page->ApplyPage(), TRUE);
        EXPECT_EQ(Count("SetSerialParameter"), 1u) << "a second OK sends nothing";
    }
}

TEST_F(SerialParamPageTest, TheDevicesPortsChooseTheKindsAndNoPortsRefusesOk) {
    SetPorts(0, 2);
    auto only232 = Open();
    ASSERT_EQ(List(*only232, SerialPage::kKindListId)->count(), 1);
    EXPECT_EQ(List(*only232, SerialPage::kKindListId)->itemText(0), "RS-232");
    // RS-232 is row 0 of the list here, yet port 1 is read: the port number follows the kind and
    // not the row. Two ports of a kind still make one entry.
    EXPECT_EQ(LastField("GetSerialParameter", "serialNo"), "1");

    SetPorts(0, 0);
    context.messages.clear();
    auto none = Open();
    ASSERT_EQ(context.messages.size(), 1u);
    EXPECT_EQ(context.messages[0].text, L"The device has no serial port.");
    for (int id : {SerialPage::kKindListId, SerialPage::kBaudListId, SerialPage::kDataBitsListId,
                   SerialPage::kStopBitsListId, SerialPage::kParityListId})
        EXPECT_FALSE(List(*none, id)->isEnabled()) << id;
    EXPECT_EQ(none->ApplyPage(), FALSE);
    EXPECT_EQ(context.messages.size(), 2u);

    // The store still holds the zero counts set above, so two entries can only come from treating
    // the failed answer as unknown and not as no ports.
    state->Fail("GetDeviceInfo", 1);
    auto unknown = Open();
    EXPECT_EQ(List(*unknown, SerialPage::kKindListId)->count(), 2) << "unknown ports: both kinds offered";
}

TEST_F(SerialParamPageTest, AnUnlistedBaudRateIsKeptAndAFailedLoadSendsNothing) {
    cmssim::SimElement odd = cmssim::DefaultSerialParameter(0);
    odd.SetChild("baudRate", "14400");
    state->Store("SerialParameter", kPu + std::string("|0"), odd);
    auto page = Open();
    EXPECT_EQ(List(*page, SerialPage::kBaudListId)->currentIndex(), -1);
    // Changing another list forces a set while the baud list has no selection. The sent record
    // must take its baud rate from the one that was read, not from index -1.
    List(*page, SerialPage::kParityListId)->setCurrentIndex(1);
    EXPECT_EQ(page->ApplyPage(), TRUE);
    EXPECT_EQ(LastField("SetSerialParameter", "baudRate"), "14400");
    EXPECT_EQ(LastField("SetSerialParameter", "verify"), "1");

    state->Fail("GetSerialParameter", 1);
    // Drops the successful set and the first read from the counts checked below.
    sim.ClearRequests();
    context.messages.clear();
    Choose(*page, SerialPage::kKindListId, 1);
    ASSERT_EQ(context.messages.size(), 1u);
    EXPECT_EQ(context.messages[0].text, L"The serial port settings could not be read.");
    EXPECT_EQ(List(*page, SerialPage::kBaudListId)->currentIndex(), -1);
    // A choice over a record never read would send zeros for the rest: OK reads again instead.
    List(*page, SerialPage::kParityListId)->setCurrentIndex(2);
    EXPECT_EQ(page->ApplyPage(), FALSE);
    EXPECT_EQ(Count("SetSerialParameter"), 0u);
    // One read comes from choosing the kind and one from the refused apply.
    EXPECT_EQ(Count("GetSerialParameter"), 2u);
}

}  // namespace
