// The favourites window offscreen and its file: adding, updating, removing,
// clearing, reading back; the file checked by xmllint and read by Python's
// xml.dom.minidom; keys that would break the file are refused.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "collect/CZCollectWnd.h"
#include "common/StringUtil.h"
#include "platform/ui/MessageHandler.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/testing/QtTestEnvironment.h"

namespace {

// Binary mode keeps the bytes as they lie on disk. A file that can't be opened gives an empty
// string, so a missing file shows up as a failed search in the caller.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs a command and returns its standard output; the exit status in `status`.
std::string RunCommand(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        // Any value other than 0 counts as failure for the callers, so a command that never
        // started isn't taken for a success.
        status = -1;
        return output;
    }
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    // The pipe is read to its end before this, so the command can finish writing. The value is a
    // wait status, not a plain exit code: on Linux an exit code of 1 arrives as 256, so compare it
    // with 0 only.
    status = pclose(pipe);
    return output;
}

// Relies on popen passing the text to a shell, where "command -v" succeeds only for a name it can
// resolve. The name is pasted in unquoted and must be a single plain word.
bool HasProgram(const char* name) {
    int status = 0;
    RunCommand(std::string("command -v ") + name + " >/dev/null 2>&1", status);
    return status == 0;
}

// Builds a complete device record from its id: "PU00000000000001" gives the indexID
// "DEVIPU00000000000001", the bare id as typeID and a videoPathID ending in that id. The braces
// initialise the fields not set here, so no stray bytes reach the window.
FavoriteItem Device(const std::string& puId, const std::string& name) {
    FavoriteItem item{};
    CopyTextToField(item.indexID, sizeof item.indexID, ("DEVI" + puId).c_str());
    item.type = kFavoriteDevice;
    item.typeAttr = 1;
    CopyTextToField(item.typeID, sizeof item.typeID, puId.c_str());
    CopyTextToField(item.domainID, sizeof item.domainID, "1000");
    CopyTextToField(item.name, sizeof item.name, name.c_str());
    CopyTextToField(item.videoPathID, sizeof item.videoPathID, ("1000\\1\\10\\" + puId).c_str());
    return item;
}

// Starts from a device record and changes only the indexID prefix and the type, so typeAttr,
// domainID and the path are filled the same way. The tests form a channel's id from its device's
// id plus a suffix, such as "-AV-0-01".
FavoriteItem Channel(const std::string& guId, const std::string& name) {
    FavoriteItem item = Device(guId, name);
    CopyTextToField(item.indexID, sizeof item.indexID, ("GAVI" + guId).c_str());
    item.type = kFavoriteChannel;
    return item;
}

void Add(IZCollectWnd* window, const FavoriteItem& item) { window->AddItem(&item); }

// Stands in for the parent window: it keeps a log of the notices the favourites window sends and
// answers a starting drag with a value the test chooses.
class Owner {
public:
    Owner() {
        widget.resize(300, 400);
        // The handler captures this object's address, so an Owner must stay where it was built and
        // not be copied or moved.
        SetMessageHandler(&widget, [this](UINT msg, WPARAM wParam, LPARAM) -> LRESULT {
            if (msg != WM_FAVORITE_NOTIFY) return 0;
            // The notice arrives as an address in wParam. The answer to a drag goes back through
            // the result field of that same struct; the return value is 0 in every case.
            auto* notify = reinterpret_cast<FavoriteNotify*>(wParam);
            events.push_back(notify->event);
            names.push_back(notify->node.name);
            if (notify->event == kFavoriteBeginDrag) notify->result = dragAnswer;
            return 0;
        });
    }
    QWidget widget;
    // Grows in step with names, one entry in each per notice, until a test clears one of them
    // alone.
    std::vector<int32_t> events;
    std::vector<std::string> names;
    // Handed back on kFavoriteBeginDrag. MouseNotices puts a window handle in it.
    int32_t dragAnswer = 0;
};

class CollectWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests work on the window's own default file, not on a private copy. Whatever lies at
        // that path is deleted, so each test starts with no stored favourites.
        path = CZCollectWnd::DefaultFilePath();
        // The folder has to exist before a test writes its own file there, which
        // ReadsExistingFilesAndSkipsIncompleteElements does before any window is opened.
        QDir().mkpath(QString::fromStdString(path.substr(0, path.rfind('/'))));
        std::remove(path.c_str());
    }
    void TearDown() override {
        // TearDown runs before the fixture's members are destroyed, so owner.widget, the parent of
        // these windows, is still alive here.
        for (IZCollectWnd* window : windows) window->Destroy();
    }
    // Creates a window inside owner.widget and notes it in windows, which makes TearDown destroy
    // it. The user name becomes the root's label only when the file holds no root yet; otherwise
    // the stored name wins.
    CZCollectWnd* Open(const char* user = "操作员 admin") {
        auto* window = static_cast<CZCollectWnd*>(ZevoCreateCollectWnd());
        RECT rect{0, 0, 300, 400};
        EXPECT_EQ(window->Create(WindowHandle(&owner.widget), &rect, 2221, user), 0);
        windows.push_back(window);
        return window;
    }
    // Takes the window off the list first, or TearDown would destroy it a second time. It must
    // have come from Open: erasing a pointer that isn't listed is undefined.
    void Close(CZCollectWnd* window) {
        windows.erase(std::find(windows.begin(), windows.end(), window));
        window->Destroy();
    }
    // Lists the direct children only, in tree order. A null item gives an empty list, so a missing
    // node fails the comparison instead of crashing the test.
    std::vector<std::string> Labels(QTreeWidgetItem* item) {
        std::vector<std::string> labels;
        for (int i = 0; item && i < item->childCount(); ++i) labels.push_back(item->child(i)->text(0).toStdString());
        return labels;
    }
    // The file as Python's minidom reads it: one line per favourite, "level name".
    std::string ReadWithPython() {
        // An independent parser reads the file, so a mistake shared by the window's writer and
        // reader can't hide. Node type 1 is an element and 3 is text; filtering on them skips the
        // white space between elements. A favourite without a name element prints "?", while an
        // empty name prints nothing after its level.
        const std::string script =
            "import sys, xml.dom.minidom as m\n"
            "d = m.parse(sys.argv[1])\n"
            "def text(e, n):\n"
            "    c = [x for x in e.childNodes if x.nodeType == 1 and x.tagName == n]\n"
            "    return ''.join(t.data for t in c[0].childNodes if t.nodeType == 3) if c else '?'\n"
            "def elements(e): return [x for x in e.childNodes if x.nodeType == 1]\n"
            "top = d.documentElement\n"
            "for root in [x for x in elements(top) if x.tagName == 'FAVI00000001']:\n"
            "    print('0 ' + text(root, 'name'))\n"
            "    for dl in [x for x in elements(root) if x.tagName == 'devList']:\n"
            "        for dev in elements(dl):\n"
            "            print('1 ' + text(dev, 'name'))\n"
            "            for gl in [x for x in elements(dev) if x.tagName == 'guidList']:\n"
            "                for ch in elements(gl): print('2 ' + text(ch, 'name'))\n";
        const std::string scriptPath = path + ".py";
        // The temporary stream is closed at the end of this statement, so the script is fully on
        // disk before Python starts.
        std::ofstream(scriptPath) << script;
        int status = 0;
        // Error output is merged into the result, so a parse failure shows Python's traceback in
        // the message of the check below. Both paths go into the command unquoted and must hold no
        // spaces.
        std::string output = RunCommand("/usr/bin/python3 " + scriptPath + " " + path + " 2>&1", status);
        std::remove(scriptPath.c_str());
        EXPECT_EQ(status, 0) << output;
        return output;
    }
    void ExpectWellFormed() {
        // A missing tool counts as a failure, not as a skipped check. ASSERT leaves only this
        // helper; the calling test runs on.
        ASSERT_TRUE(HasProgram("xmllint")) << "xmllint is missing: install the Debian package libxml2-utils";
        int status = 0;
        std::string output = RunCommand("xmllint --noout " + path + " 2>&1", status);
        EXPECT_EQ(status, 0) << output;
    }

    Owner owner;
    std::string path;
    // Windows opened and not yet closed. They are released through Destroy, never deleted here.
    std::vector<IZCollectWnd*> windows;
};

TEST_F(CollectWndTest, FreshFileHoldsTheRootAlone) {
    CZCollectWnd* window = Open();
    const std::string text = ReadFile(path);
    EXPECT_EQ(text.find("<?xml"), std::string::npos) << "no declaration unless the file had one";
    EXPECT_NE(text.find("<message type=\"LocalFavoriteInfo\">"), std::string::npos) << text;
    EXPECT_EQ(text.find("devList"), std::string::npos) << "no devList before the first favourite";
    ExpectWellFormed();
    EXPECT_EQ(ReadWithPython(), "0 操作员 admin\n");
    for (const char* field :
         {"indexID", "type", "typeAttr", "typeID", "domainID", "name", "domainPath", "videoPathID", "videoPathName"}) {
        // The search leaves out the closing bracket so that an empty, self-closed element counts
        // too. For "type" this would also match typeAttr, and the search for the whole type
        // element with 48 settles that one.
        EXPECT_NE(text.find(std::string("<") + field), std::string::npos) << field;
    }
    EXPECT_NE(text.find("<type>48</type>"), std::string::npos);
    ASSERT_EQ(window->Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(window->Tree()->topLevelItem(0)->text(0).toStdString(), "操作员 admin");
    FavoriteItem root{};
    // The root has id 1, and GetItemInfo returns 1 when it has filled the record. The other tests
    // use the same id to reach the first device.
    ASSERT_EQ(window->GetItemInfo(1, &root), 1);
    EXPECT_STREQ(root.indexID, "FAVI00000001");
    EXPECT_EQ(root.type, kFavoriteRoot);
}

TEST_F(CollectWndTest, AddUpdateRemoveAndReload) {
    CZCollectWnd* window = Open();
    Add(window, Channel("PU00000000000001-AV-0-01", "orphan"));
    EXPECT_EQ(window->GetFirstChildId(1), 0) << "a channel whose device is not a favourite is not added";

    Add(window, Device("PU00000000000001", "Gate 大门"));
    Add(window, Device("PU00000000000002", "Car park"));
    Add(window, Channel("PU00000000000001-AV-0-01", "Gate camera"));
    Add(window, Channel("PU00000000000001-AV-0-02", "Barrier <&> camera"));
    // Ids are walked like a linked tree: first child, next sibling, parent, with 0 for none. Gate
    // was added first and is therefore the first child of the root.
    const int gate = window->GetFirstChildId(1);
    const int camera = window->GetFirstChildId(gate);
    // Stops the test here, since the steps below would otherwise work on id 0.
    ASSERT_NE(camera, 0);
    EXPECT_EQ(window->GetParentId(camera), gate);
    QTreeWidgetItem* rootItem = window->Tree()->topLevelItem(0);
    EXPECT_EQ(Labels(rootItem), (std::vector<std::string>{"Gate 大门", "Car park"}));
    EXPECT_EQ(Labels(rootItem->child(0)), (std::vector<std::string>{"Gate camera", "Barrier <&> camera"}));

    // Renaming: the same typeID replaces the record and keeps the id.
    Add(window, Channel("PU00000000000001-AV-0-01", "Gate camera renamed"));
    FavoriteItem renamed{};
    ASSERT_EQ(window->GetItemInfo(camera, &renamed), 1);
    EXPECT_STREQ(renamed.name, "Gate camera renamed");
    EXPECT_EQ(rootItem->child(0)->child(0)->text(0).toStdString(), "Gate camera renamed");

    // Each call looks up the sibling just before removing it, so the camera and the gate stay and
    // keep their ids. The first call removes "Barrier", the second "Car park".
    window->RemoveItem(window->GetNextSiblingId(camera));
    window->RemoveItem(window->GetNextSiblingId(gate));
    ExpectWellFormed();
    EXPECT_EQ(ReadWithPython(), "0 操作员 admin\n1 Gate 大门\n2 Gate camera renamed\n");

    // Reading back in a new window gives the same favourites.
    Close(window);
    // Opened under another user name on purpose, to show that the name in the file decides.
    CZCollectWnd* again = Open("someone else");
    QTreeWidgetItem* reloadedRoot = again->Tree()->topLevelItem(0);
    EXPECT_EQ(reloadedRoot->text(0).toStdString(), "操作员 admin") << "the root keeps the stored name";
    EXPECT_EQ(Labels(reloadedRoot), std::vector<std::string>{"Gate 大门"});
    EXPECT_EQ(Labels(reloadedRoot->child(0)), std::vector<std::string>{"Gate camera renamed"});
    FavoriteItem device{};
    ASSERT_EQ(again->GetItemInfo(again->GetFirstChildId(1), &device), 1);
    EXPECT_EQ(device.typeAttr, 1);
    EXPECT_STREQ(device.videoPathID, "1000\\1\\10\\PU00000000000001");

    // Removing the root with favourites clears them; the root alone stays.
    again->RemoveItem(1);
    EXPECT_EQ(again->GetFirstChildId(1), 0);
    EXPECT_EQ(again->Tree()->topLevelItemCount(), 1);
    // The root has no favourites left by now; removing it again must leave it standing, in the
    // tree and in the file.
    again->RemoveItem(1);
    EXPECT_EQ(again->Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(ReadWithPython(), "0 操作员 admin\n");
}

TEST_F(CollectWndTest, TransportAndStreamLevelKeepOneByte) {
    CZCollectWnd* window = Open();
    Add(window, Device("PU00000000000001", "Gate"));
    Add(window, Channel("PU00000000000001-AV-0-01", "Camera"));
    const int device = window->GetFirstChildId(1);
    const int channel = window->GetFirstChildId(device);
    // With -1 in place of an id the value reaches the channel without naming it. Only the low byte
    // is kept: 300 - 256 = 44.
    window->SetTransport(-1, 300);
    window->SetStreamLevel(channel, 2);
    FavoriteItem info{};
    window->GetItemInfo(channel, &info);
    EXPECT_EQ(info.transport, 300 & 0xFF);
    EXPECT_EQ(info.streamLevel, 2);
    // The same record is reused and still holds 44 from the channel, so the 0 expected next also
    // proves that the call overwrote it.
    window->GetItemInfo(device, &info);
    EXPECT_EQ(info.transport, 0) << "only channels take the default";
}

// Keys that are not XML names would break the file open: they are refused.
TEST_F(CollectWndTest, RefusesKeysThatAreNotElementNames) {
    CZCollectWnd* window = Open();
    // One sample for each kind of bad key: empty, a leading digit or hyphen, a space, and
    // characters that have a meaning in XML. The indexID matters because it becomes the element's
    // tag in the file.
    const char* const refused[] = {"", "1DEVI", "DEV I", "DEVI\"/><evil/><x", "-x", "a>b", "a&b"};
    for (const char* key : refused) {
        FavoriteItem item = Device("PU00000000000009", "bad");
        // Only the key is spoilt; the rest of the record is a valid device, so nothing else can be
        // the reason for a refusal.
        CopyTextToField(item.indexID, sizeof item.indexID, key);
        window->AddItem(&item);
        EXPECT_EQ(window->GetFirstChildId(1), 0) << "key: " << key;
    }
    FavoriteItem item = Device("PU00000000000009", "good");
    // Underscore, hyphen, digit and dot are all allowed after the first character. This shows that
    // the record itself is acceptable once its key is.
    CopyTextToField(item.indexID, sizeof item.indexID, "DEVI_PU-9.x");
    window->AddItem(&item);
    EXPECT_NE(window->GetFirstChildId(1), 0);
    ExpectWellFormed();
    EXPECT_EQ(ReadFile(path).find("evil"), std::string::npos);
}

TEST_F(CollectWndTest, ReadsExistingFilesAndSkipsIncompleteElements) {
    // Written before the window opens, because opening is what reads it. DEVIA lacks videoPathName
    // and is dropped together with the channel inside it; DEVIB has all nine fields and stays.
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                           "<message type=\"LocalFavoriteInfo\"><FAVI00000001>"
                           "<indexID>FAVI00000001</indexID><type>48</type><typeAttr>0</typeAttr><typeID/>"
                           "<domainID/><name>Stored root</name><domainPath/><videoPathID/><videoPathName/>"
                           "<devList>"
                           "<DEVIA><indexID>DEVIA</indexID><type>32</type><typeAttr>0</typeAttr><typeID>A</typeID>"
                           "<domainID>1</domainID><name>No path</name><domainPath/><videoPathID/>"
                           "<guidList><GAVIA1><indexID>GAVIA1</indexID></GAVIA1></guidList></DEVIA>"
                           "<DEVIB><indexID>DEVIB</indexID><type>288</type><typeAttr>1</typeAttr><typeID>B</typeID>"
                           "<domainID>1</domainID><name>Whole</name><domainPath/><videoPathID/><videoPathName/>"
                           "</DEVIB></devList></FAVI00000001></message>\n";
    CZCollectWnd* window = Open();
    QTreeWidgetItem* root = window->Tree()->topLevelItem(0);
    EXPECT_EQ(root->text(0).toStdString(), "Stored root");
    EXPECT_EQ(Labels(root), std::vector<std::string>{"Whole"}) << "an element without all nine fields is skipped";
    FavoriteItem device{};
    window->GetItemInfo(window->GetFirstChildId(1), &device);
    // The type is kept in one byte: 288 - 256 = 32.
    EXPECT_EQ(device.type, 288 & 0xFF);
    Add(window, Device("C", "Third"));
    // The favourite added just above makes the window write the file again, so this looks at its
    // own output. Searching backwards from position 0 matches only at the very start of the text.
    EXPECT_EQ(ReadFile(path).rfind("<?xml", 0), 0u) << "the declaration stays";
    ExpectWellFormed();
}

TEST_F(CollectWndTest, MouseNotices) {
    CZCollectWnd* window = Open();
    owner.widget.show();
    Add(window, Device("PU00000000000001", "Gate"));
    Add(window, Channel("PU00000000000001-AV-0-01", "Camera"));
    QTreeWidget* tree = window->Tree();
    // Items need a place on screen before their rectangles are asked for: a channel under a
    // collapsed device has an empty one.
    tree->expandAll();
    // Item views receive mouse events on their viewport, and visualItemRect answers in the
    // viewport's coordinates, so both fit together without conversion.
    QWidget* viewport = tree->viewport();
    auto send = [&](QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, pos, viewport->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        // sendEvent delivers at once, so the owner has logged any notice by the time this returns.
        QApplication::sendEvent(viewport, &event);
    };
    QTreeWidgetItem* device = tree->topLevelItem(0)->child(0);
    QTreeWidgetItem* channel = device->child(0);
    const QPoint onDevice = tree->visualItemRect(device).center();
    const QPoint onChannel = tree->visualItemRect(channel).center();

    send(QEvent::MouseButtonPress, onDevice, Qt::RightButton, Qt::RightButton);
    // The current item is set by hand before each double click, so the window has the clicked item
    // as its selection without relying on an earlier press.
    tree->setCurrentItem(device);
    send(QEvent::MouseButtonDblClick, onDevice, Qt::LeftButton, Qt::LeftButton);
    tree->setCurrentItem(channel);
    send(QEvent::MouseButtonDblClick, onChannel, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(owner.events, (std::vector<int32_t>{kFavoriteRightClick, kFavoriteDoubleClick}));
    EXPECT_EQ(owner.names, (std::vector<std::string>{"Gate", "Camera"})) << "double click reports channels only";

    QWidget target;
    // The owner names the window to drop on by answering with its handle, narrowed to the 32 bits
    // that dragAnswer has.
    owner.dragAnswer = static_cast<int32_t>(reinterpret_cast<intptr_t>(WindowHandle(&target)));
    // Only events is cleared; names still holds "Gate" and "Camera" from above, which is why the
    // last check looks at its final entry alone.
    owner.events.clear();
    send(QEvent::MouseButtonPress, onChannel, Qt::LeftButton, Qt::LeftButton);
    // Moving 30 pixels from the press with the button held starts the drag. The next move reports
    // kFavoriteDragMove and the release kFavoriteDrop.
    send(QEvent::MouseMove, onChannel + QPoint(0, 30), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(window->IsDragging());
    send(QEvent::MouseMove, onChannel + QPoint(10, 40), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, onChannel + QPoint(10, 40), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(window->IsDragging());
    EXPECT_EQ(owner.events, (std::vector<int32_t>{kFavoriteBeginDrag, kFavoriteDragMove, kFavoriteDrop}));
    EXPECT_EQ(owner.names.back(), "Camera");
}

TEST_F(CollectWndTest, WindowGoneWithItsParentIsNotTouched) {
    // The parent is owned by this test so that it can die first; owner.widget lives as long as the
    // fixture. The window isn't listed in windows either, so it is destroyed by hand at the end.
    auto parent = std::make_unique<QWidget>();
    auto* window = static_cast<CZCollectWnd*>(ZevoCreateCollectWnd());
    RECT rect{0, 0, 100, 100};
    ASSERT_EQ(window->Create(WindowHandle(parent.get()), &rect, 1, "u"), 0);
    // Deleting a QWidget deletes its child widgets, so the favourites widget goes too while the
    // CZCollectWnd object lives on. From here it must report a null handle and change its list
    // without touching the tree.
    parent.reset();
    EXPECT_EQ(window->GetHwnd(), nullptr);
    Add(window, Device("PU00000000000001", "Gate"));
    EXPECT_NE(window->GetFirstChildId(1), 0) << "the favourites live on in memory and file";
    window->Destroy();
}

}  // namespace
