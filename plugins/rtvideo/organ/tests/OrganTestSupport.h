/*
 * PanelFixture starts a simulated CMS, connects a command object to it and builds the panel over
 * FakeOwner, FakePlayWnd and FakeCollectWnd. A test calls Login, sends the panel tree or favourite
 * notices as its child windows would, and then reads what the fakes recorded. Plays run on the
 * panel's own threads, so results are awaited with DispatchUntil, which keeps the UI thread
 * working while it polls. ChooseVideoParameters has to be armed before the right click, because
 * the menu and the modal sheet are served from inside that notice.
 */
#pragma once
// What the panel's tests share: a play window that records what it is asked,
// a live view that answers the panel, and a simulated CMS serving a small
// organisation, with the panel made over all of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "collect/IZCollectWnd.h"
#include "command/IZevoCommand.h"
#include "common/StringUtil.h"
#include "language/IZLanguage.h"
#include "nodetree/IZNodeTree.h"
#include "platform/Clock.h"
#include "platform/SimulatedClock.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/rtvideo/organ/CLocalBrowseStrategy.h"
#include "plugins/rtvideo/organ/COrganDevDlg.h"
#include "plugins/rtvideo/organ/IOrganPanelOwner.h"
#include "plugins/rtvideo/pages/CVideoParamSheetEx.h"
#include "tests/support/InstallFolder.h"
#include "tests/support/NodeTreeTestSupport.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimDeviceHandlers.h"
#include "tests/support/cms/SimDeviceState.h"
#include "tests/support/cms/SimOrganisation.h"
#include "tests/support/cms/SimTreeHandlers.h"
#include "tests/support/playwnd/VideoPlayWndStub.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

// One call the play window received.
struct PlayWndCall {
    // One of "prompt", "caption", "play", "playOnHwnd", "move" or "stop"; CallsOf selects by this
    // word.
    std::string what;
    // Stays -1 for "playOnHwnd", which names a window handle instead of a cell.
    int index = -1;
    std::string text;  // prompt, caption or first text; "<null>" for a null text
    // Taken on the calling thread while the call is made, so a test can tell work done on a play
    // thread from work brought back to the UI thread.
    bool onUiThread = false;
    // Left zeroed when the caller passed no info, and for calls that carry none.
    ZPlayChannelInfo info{};
    std::string text2;
    // The range given to MoveSharedStream; other calls leave both at 0.
    int first = 0;
    int last = 0;
};

// Queries are answered from the public fields, which a test sets beforehand; commands are appended
// to one list in the order they arrive. That list is guarded by a mutex because play threads may
// add to it while the test reads.
class FakePlayWnd : public VideoPlayWndStub {
public:
    QWidget* GetWnd() override { return &widget; }
    int GetSelectedWindow() override { return selected; }
    int HitTest(const POINT*) override { return hit; }
    int GetWindowCount(BOOL) override { return windowCount; }
    BOOL IsLargeWindow(int cell) override { return cell == largeCell; }
    void SetWndPromptText(int index, const char* text) override { Note("prompt", index, text); }
    void SetWndCaption(int index, const char* text) override { Note("caption", index, text); }
    int PlayWindow(int index, const ZPlayChannelInfo* info, const char* text1, const char* text2,
                   ZPlayCtrlEventProc callback, void* user, BOOL) override {
        PlayWndCall call = Make("play", index, text1);
        // Copied by value, since the caller's structure need not outlive the call.
        if (info) call.info = *info;
        call.text2 = text2 ? text2 : "<null>";
        // Kept so that a test can raise decoder events itself, as a real play window would.
        lastCallback = callback;
        lastUser = user;
        Add(call);
        return 0;
    }
    int PlayOnHwnd(HWND, const ZPlayChannelInfo* info) override {
        PlayWndCall call = Make("playOnHwnd", -1, nullptr);
        if (info) call.info = *info;
        Add(call);
        return 0;
    }
    int MoveSharedStream(int index, BOOL, HWND, const RECT*, int first, int last) override {
        PlayWndCall call = Make("move", index, nullptr);
        call.first = first;
        call.last = last;
        Add(call);
        return 0;
    }
    int StopWindow(int index) override {
        Add(Make("stop", index, nullptr));
        return 0;
    }

    // Returns a copy made under the lock, so callers can walk the result while further calls are
    // being recorded.
    std::vector<PlayWndCall> Calls() {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
    std::vector<PlayWndCall> CallsOf(const std::string& what) {
        std::vector<PlayWndCall> found;
        for (const PlayWndCall& call : Calls()) {
            if (call.what == what) found.push_back(call);
        }
        return found;
    }

    QWidget widget;
    int selected = 0;
    int hit = 0;
    int windowCount = 16;
    int largeCell = -1;
    ZPlayCtrlEventProc lastCallback = nullptr;
    void* lastUser = nullptr;

private:
    static PlayWndCall Make(const char* what, int index, const char* text) {
        PlayWndCall call;
        call.what = what;
        call.index = index;
        call.text = text ? text : "<null>";
        call.onUiThread = IsUiThread();
        return call;
    }
    void Note(const char* what, int index, const char* text) { Add(Make(what, index, text)); }
    void Add(const PlayWndCall& call) {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(call);
    }

    std::mutex mutex;
    std::vector<PlayWndCall> calls;
};

#pragma GCC diagnostic pop


// The favourites window, in memory: the panel's tests never touch the
// favourites file of the build's installation folder.
class FakeCollectWnd final : public IZCollectWnd {
public:
    // The root is the first entry from the start and has parent 0, which no item uses as its id.
    // Clear relies on it being at index 0.
    FakeCollectWnd() { m_items.push_back({Root(), 0}); }
    int Create(HWND parent, const RECT*, UINT id, const char*) override {
        m_widget = new QWidget(WidgetFromHandle(parent));
        SetDlgCtrlID(m_widget, static_cast<int>(id));
        return 0;
    }
    // The object deletes itself, so it must come from new and must not be used afterwards. If the
    // parent window has already deleted the widget, the QPointer is null and the first delete does
    // nothing.
    void Destroy() override {
        delete m_widget.data();
        delete this;
    }
    HWND SetNotifyWindow(HWND window) override {
        notifyWindow = window;
        return HWND{};
    }
    HWND GetHwnd() override { return WindowHandle(m_widget.data()); }
    void SetNotifyMessage(UINT) override {}
    void SetBackColor(COLORREF) override {}
    void SetReservedFlag(int) override {}
    int GetItemInfo(int id, FavoriteItem* out) override {
        const Entry* entry = Find(id);
        if (!entry || !out) return 0;
        *out = entry->item;
        return 1;
    }
    // 0 means both "no such item" and "the root", whose parent is 0.
    int GetParentId(int id) override {
        const Entry* entry = Find(id);
        return entry ? entry->parent : 0;
    }
    // Children are found in insertion order. Id 0 yields the root, since that is the entry whose
    // parent is 0.
    int GetFirstChildId(int id) override {
        for (const Entry& entry : m_items) {
            if (entry.parent == id) return entry.item.id;
        }
        return 0;
    }
    int GetNextSiblingId(int id) override {
        const Entry* self = Find(id);
        if (!self) return 0;
        // Set on reaching the item itself, so only later entries count. With device 2, its channel
        // 3 and device 4 in the list, the sibling after 2 is 4: entry 3 is passed over because its
        // parent is 2.
        bool after = false;
        for (const Entry& entry : m_items) {
            if (after && entry.parent == self->parent) return entry.item.id;
            if (entry.item.id == id) after = true;
        }
        return 0;
    }
    void SetTransport(int id, int value) override {
        if (Entry* entry = Find(id)) entry->item.transport = static_cast<uint8_t>(value);
    }
    void SetStreamLevel(int id, int value) override {
        if (Entry* entry = Find(id)) entry->item.streamLevel = static_cast<uint8_t>(value);
    }
    void Clear() override {
        // Keeps the root alone. The id counter is not reset, so ids of cleared items are not given
        // out again.
        m_items.resize(1);
        ++clears;
    }
    // Drops the item and its direct children. That covers a whole device, because AddItem nests no
    // deeper than a channel below a device.
    void RemoveItem(int id) override {
        std::vector<Entry> kept;
        for (const Entry& entry : m_items) {
            if (entry.item.id != id && entry.parent != id) kept.push_back(entry);
        }
        m_items = kept;
    }
    // A device goes below the root, a channel below the device whose PU id starts its GU id.
    void AddItem(const FavoriteItem* item) override {
        // Records the item as the panel passed it, before an id is assigned; Clear and RemoveItem
        // leave this record alone.
        added.push_back(*item);
        FavoriteItem copy = *item;
        copy.id = m_nextId++;
        // Stays at the root's id for a device, and for a channel whose device is not in the list.
        int parent = 1;
        if (copy.type == kFavoriteChannel) {
            for (const Entry& entry : m_items) {
                // The first 16 characters of a channel's id are its device's id:
                // "PU00000000000001-AV-0-02" belongs to "PU00000000000001".
                if (entry.item.type == kFavoriteDevice && std::strncmp(entry.item.typeID, copy.typeID, 16) == 0) {
                    parent = entry.item.id;
                }
            }
        }
        m_items.push_back({copy, parent});
    }
    void Reserved(int, int, int) override {}

    std::vector<FavoriteItem> added;
    int clears = 0;
    HWND notifyWindow{};

private:
    struct Entry {
        FavoriteItem item;
        int parent;
    };
    static FavoriteItem Root() {
        FavoriteItem root{};
        root.id = 1;
        root.type = kFavoriteRoot;
        return root;
    }
    Entry* Find(int id) {
        for (Entry& entry : m_items) {
            if (entry.item.id == id) return &entry;
        }
        return nullptr;
    }

    std::vector<Entry> m_items;
    // Starts at 2 because the root holds id 1.
    int m_nextId = 2;
    // Becomes null when the parent window deletes the widget first, which keeps Destroy from
    // deleting it twice.
    QPointer<QWidget> m_widget;
};

// Gives the panel a real function to hand on to the play window; a test can compare it with the
// callback that arrived there.
inline int32_t TestDecoderEvents(int32_t, int32_t, void*, void*, void*) { return 0; }

// The live view as the panel sees it.
class FakeOwner : public IOrganPanelOwner {
public:
    IVideoPlayWnd* GetPlayWnd() override { return playWnd; }
    int GetViewSelectedWindow() override { return viewSelected; }
    void CloseChannelDialogs() override { ++closedDialogs; }
    void ClosePictureDialog() override { ++closedPictureDialogs; }
    // Answers at once and records the text, since a real modal box would hold the test until
    // someone closed it.
    int ShowMessageBox(UINT style, HWND, const std::wstring& text, const std::wstring&) override {
        messages.push_back({style, WideToUtf8(text)});
        return 1;
    }
    void ShowNotice(const std::wstring& title, const std::wstring& text) override {
        notices.push_back({WideToUtf8(title), WideToUtf8(text), IsUiThread()});
    }
    CToolTipCtrl* GetToolTip() override { return nullptr; }
    int GetTransport() override { return transport; }
    int GetMuteFlag() override { return mute; }
    int GetCmsVersionType() override { return cmsVersionType; }
    ZPlayCtrlEventProc GetDecoderCallback() override { return TestDecoderEvents; }
    // Lets a test check that the user pointer reaching the play window is the one that belongs to
    // the callback.
    void* GetDecoderUser() override { return this; }
    bool GetDigitalZoom(HWND*, RECT*) override { return false; }
    CLocalBrowseStrategy* GetBrowseStrategy() override { return browse; }

    struct Notice {
        std::string title;
        std::string text;
        bool onUiThread;
    };
    // Not owned; the fixture points it at its own FakePlayWnd before the panel is made.
    IVideoPlayWnd* playWnd = nullptr;
    int viewSelected = -1;
    int closedDialogs = 0;
    int closedPictureDialogs = 0;
    std::vector<std::pair<UINT, std::string>> messages;
    std::vector<Notice> notices;
    int transport = 1;
    int mute = 1;
    int cmsVersionType = 0;
    CLocalBrowseStrategy* browse = nullptr;
};

// Runs posted calls until `done` holds or `ms` of real time have passed.
inline bool DispatchUntil(const std::function<bool()>& done, int ms = 5000) {
    // Measured on the steady clock, so neither the fixture's simulated clock nor a change of
    // system time affects the limit.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        // Reached only while the condition is still false, so a condition that comes true late,
        // but before the next check, still counts as success.
        if (std::chrono::steady_clock::now() > end) return false;
        // Has to run on the UI thread: Qt events and posted calls are both worked off here, and
        // the short sleep leaves time for the play threads and the simulator.
        QApplication::processEvents();
        DispatchPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}


// Runs `withSheet` on the modal video sheet once it shows (it looks every 10 ms for 3 s).
// A sheet `withSheet` left open is closed, so a failed check cannot hold the test.
// The timers are children of `owner`: they die with it.
inline void RunOnVideoSheet(QObject& owner, std::function<void(CVideoParamSheetEx&)> withSheet, int triesLeft = 300) {
    QTimer::singleShot(10, &owner, [&owner, withSheet, triesLeft] {
        // Gives null both when nothing is modal and when some other dialog is, and either case
        // leads to another try.
        auto* sheet = dynamic_cast<CVideoParamSheetEx*>(QApplication::activeModalWidget());
        if (!sheet) {
            // Each try arms a new timer, 300 times 10 ms in all. When the tries run out nothing is
            // reported, so a test must check something `withSheet` sets.
            if (triesLeft > 0) RunOnVideoSheet(owner, withSheet, triesLeft - 1);
            return;
        }
        // `withSheet` may close the sheet and so destroy it; the guarded pointer prevents touching
        // it afterwards.
        QPointer<CVideoParamSheetEx> alive(sheet);
        withSheet(*sheet);
        if (alive && alive->isVisible()) alive->CloseSheet();
    });
}

// Chooses the first item, "Video parameters", of the channel menu the next
// right click opens (its text into `firstItem`) and runs `withSheet` on the
// sheet it opens, as RunOnVideoSheet.
inline void ChooseVideoParameters(QObject& owner, std::string& firstItem,
                                  std::function<void(CVideoParamSheetEx&)> withSheet) {
    // The zero delay makes this run from the menu's own event loop, once the popup is up.
    // `firstItem` is held by reference and must live as long as `owner`.
    QTimer::singleShot(0, &owner, [&owner, &firstItem, withSheet] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // A failure here leaves only this lambda: no key is sent and no search for the sheet
        // begins.
        ASSERT_NE(menu, nullptr);
        firstItem = menu->actions().at(0)->text().toStdString();
        menu->setActiveAction(menu->actions().at(0));
        // Sent straight to the menu, so the test does not depend on which window has the keyboard
        // focus.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &press);
        // The search polls, so the sheet need not be open yet when the key has been handled.
        RunOnVideoSheet(owner, withSheet);
    });
}

// SetUp leaves the panel built but not initialised; a test starts with Login, which also loads the
// tree nodes that Node looks up.
class PanelFixture : public ::testing::Test {
protected:
    static constexpr const char* kDomain = "1000";
    static constexpr const char* kGate = "PU00000000000001";
    static constexpr const char* kHall = "PU00000000000002";
    static constexpr const char* kShed = "PU00000000000003";  // offline

    void SetUp() override {
        // Process id and test name keep test programs running side by side out of each other's
        // folder.
        dir =
            std::filesystem::temp_directory_path() / ("zevo-organ-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // The English texts as they ship.
        const std::string languagePath = InstallFolder() + "tav/language/culanguage_en.xml";
        language = ZevoCreateLanguage();
        ASSERT_EQ(language->Load(languagePath.c_str(), TRUE), 0);

        // The organisation is filled and the handlers are installed before the simulator starts,
        // so the first request already finds all of it. Below area East are Gate with five
        // channels, Hall with two and Shed with one.
        organisation->SetOwnDomain(kDomain, "Head office", "1", "Root area");
        organisation->AddArea({"10", "East", kDomain, ""});
        organisation->AddDevice(Device(kGate, "Gate", "10", 5));
        organisation->AddDevice(Device(kHall, "Hall", "10", 2));
        organisation->AddDevice(Device(kShed, "Shed", "10", 1, 0));
        cmssim::InstallTreeHandlers(sim, organisation);
        state = std::make_unique<cmssim::SimDeviceState>(sim);
        deviceSettings.mediaUrlTemplate = "rtsp://127.0.0.1:8554/live/{guId}";
        cmssim::InstallDeviceHandlers(sim, deviceSettings);
        ASSERT_TRUE(sim.Start()) << sim.LastError();
        command = ZevoCreateCommand();
        ASSERT_NE(command, nullptr);
        ASSERT_EQ(command->Connect("127.0.0.1", sim.Port(), 3000), 0);

        // Its file lies in the temporary folder, which keeps the installation's own settings out
        // of the test.
        browse = std::make_unique<CLocalBrowseStrategy>((dir / "cu_browseconfig.xml").string(), clock);
        // Both pointers are set before the panel is made, so it can ask its owner for them from
        // its constructor on.
        owner.playWnd = &playWnd;
        owner.browse = browse.get();
        host.resize(300, 600);
        // Handed to the panel through the parts; the fixture keeps the pointer for inspection and
        // does not delete it.
        favorites = new FakeCollectWnd();
        OrganPanelParts parts;
        parts.favorites = favorites;
        panel = new COrganDevDlg(owner, &host, parts);
        panel->resize(300, 600);
    }

    void TearDown() override {
        // Goes first because its threads may still be using the command and the play window. The
        // null checks below matter because googletest runs TearDown even when an assertion in
        // SetUp has failed.
        delete panel;  // waits for its play threads
        panel = nullptr;
        if (command) command->Release();
        sim.Stop();
        if (language) language->Release();
        std::filesystem::remove_all(dir);
    }

    // Right 3 is the one the video sheet needs; a test that wants it refused passes a list without
    // it, such as "1;5".
    void Login(const char* rights = "1;3;5;7") {
        panel->Init(command, "session-1", kDomain, "Head office", "1", "Root area", rights);
        ExpandAll();
    }

    // Expands every item of the tree, as the operator would, so the nodes are loaded.
    void ExpandAll() { ASSERT_TRUE(ExpandAllNodes(panel->GetNodeTree())); }

    // The node of the shared model whose id text is `id`.
    NodeInfo Node(const std::string& id) {
        const NodeInfo found = FindNodeById(panel->GetNodeTree(), id);
        // The test goes on after this failure, with a node whose id is 0.
        EXPECT_NE(found.nodeId, 0) << "no node " << id;
        return found;
    }

    // SendMessage returns only after the panel has handled the notice, so the local structure
    // stays valid throughout. A menu or modal sheet opened by it keeps this call from returning
    // until it is closed.
    LRESULT TreeNotice(int event, const NodeInfo& node, POINT point = {10, 10}) {
        NodeTreeNotify notify{};
        notify.event = event;
        notify.node = node;
        notify.point = point;
        return SendMessage(WindowHandle(panel), WM_NODETREE_NOTIFY, reinterpret_cast<WPARAM>(&notify),
                           reinterpret_cast<LPARAM>(panel->GetNodeTree()));
    }

    LRESULT FavoriteNotice(int event, const FavoriteItem& item, POINT point = {10, 10}) {
        FavoriteNotify notify{};
        notify.event = event;
        notify.node = item;
        notify.point = point;
        return SendMessage(WindowHandle(panel), WM_FAVORITE_NOTIFY, reinterpret_cast<WPARAM>(&notify), 0);
    }

    // Waits for the calls and for the threads behind them to finish. More plays than `count` also
    // satisfy it, so a test that needs an exact number has to compare it afterwards.
    bool WaitForPlays(size_t count) {
        return DispatchUntil([&] { return playWnd.CallsOf("play").size() >= count && panel->BusyCount() == 0; });
    }
    // Holds at once if no play has started yet, so it shows that nothing is running, not that
    // something ran.
    bool WaitIdle() {
        return DispatchUntil([&] { return panel->BusyCount() == 0; });
    }

    // Device, stream level and a two-digit channel number: ChannelId(kGate, 2) gives
    // "PU00000000000001-AV-0-02".
    static std::string ChannelId(const char* device, int number, int level = 0) {
        char id[40];
        std::snprintf(id, sizeof id, "%s-AV-%d-%02d", device, level, number);
        return id;
    }

    static cmssim::SimDevice Device(const char* id, const char* name, const char* area, int channels, int state = 1) {
        cmssim::SimDevice device;
        device.id = id;
        device.name = name;
        device.areaId = area;
        device.domainId = kDomain;
        device.state = state;
        // Channels count from 1 and are named after the device, as in "Gate 1". The first gets a 1
        // in the fourth field and the rest a 0, so a device with several channels offers both
        // kinds.
        for (int i = 1; i <= channels; ++i) {
            device.channels.push_back(
                {ChannelId(id, i), std::string(name) + " " + std::to_string(i), 0, i == 1 ? 1 : 0, i});
        }
        return device;
    }

    std::filesystem::path dir;
    IZLanguage* language = nullptr;
    std::shared_ptr<cmssim::SimOrganisation> organisation = std::make_shared<cmssim::SimOrganisation>();
    cmssim::CmsSimulator sim;
    // Built on `sim` and declared after it, so it is destroyed first.
    std::unique_ptr<cmssim::SimDeviceState> state;
    cmssim::SimDeviceSettings deviceSettings;
    IZevoCommand* command = nullptr;
    SimulatedClock clock{0};
    std::unique_ptr<CLocalBrowseStrategy> browse;
    FakePlayWnd playWnd;
    FakeOwner owner;
    // Parent of the panel. TearDown deletes the panel before this member goes, which takes it off
    // the host's child list and avoids a second delete.
    QWidget host;
    FakeCollectWnd* favorites = nullptr;  // the panel's
    COrganDevDlg* panel = nullptr;
};
