// The talk manager's tree: device states 0 to 3 through a session of
// opening talks, choosing the heard device and closing them.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/StringUtil.h"
#include "plugins/rtvideo/models/TalkTree.h"
#include "talk/zevotalk/IZTalkManage.h"

namespace {

// The process-wide talk manager as the tree uses it: the first listener
// becomes the voicer when none is set.
class FakeTalkManage : public IZTalkManage {
public:
    int32_t AddListen(const char* ip, int32_t port, const char* deviceId) override {
        calls.push_back(std::string("add ") + ip + ":" + std::to_string(port) + " " + deviceId);
        listening[deviceId] = true;
        if (!voicer.empty()) return 0;
        voicer = deviceId;
        return 1;
    }
    int32_t DelListen(const char* deviceId) override {
        calls.push_back(std::string("del ") + deviceId);
        listening.erase(deviceId);
        if (voicer == deviceId) voicer.clear();
        return 0;
    }
    int32_t SetVoicer(const char* deviceId) override {
        calls.push_back(std::string("voicer ") + (deviceId ? deviceId : "none"));
        voicer = deviceId ? deviceId : "";
        return 0;
    }
    int32_t Release() override { return --references; }
    int32_t IsListening(const char* deviceId) override { return listening.count(deviceId) ? 1 : 0; }
    const char* GetVoicer() override { return voicer.empty() ? nullptr : voicer.c_str(); }

    std::vector<std::string> calls;
    std::map<std::string, bool> listening;
    std::string voicer;
    int references = 1;
};

int Lookup(const std::string& device, const std::string&, const std::string&, ZMediaUrlAnswer* answer) {
    if (device == "BROKEN") return -8007;
    const bool makers = device != "VENDOR";
    CopyTextToField(answer->url, sizeof answer->url, ("rtsp://admin:pw@10.1.1." + device.substr(3) + "/live").c_str());
    CopyTextToField(answer->decodeName, sizeof answer->decodeName, makers ? "ZevoPlayCtrlTav" : "ZevoPlayCtrlHIK");
    return 0;
}

TEST(TalkTreeTest, StatesThroughASession) {
    FakeTalkManage manage;
    {
        CTalkTree tree(&manage, Lookup);
        TalkTreeItem a = CTalkTree::MakeItem(2, kTalkNodeDevice, "DEV1", "d", "A", true, "");
        TalkTreeItem b = CTalkTree::MakeItem(3, kTalkNodeDevice, "DEV2", "d", "B", true, "");
        TalkTreeItem vendor = CTalkTree::MakeItem(4, kTalkNodeDevice, "VENDOR", "d", "V", true, "");
        TalkTreeItem offline = CTalkTree::MakeItem(5, kTalkNodeDevice, "DEV5", "d", "O", false, "");
        EXPECT_EQ(offline.state, kTalkUnable);
        EXPECT_FALSE(CTalkTree::MenuOf(offline)[0].enabled);

        // A broadcast: the first device becomes the voicer, the second is heard, the vendor's cannot talk.
        for (TalkTreeItem* item : {&a, &b, &vendor, &offline}) tree.AddListen(*item);
        EXPECT_EQ(a.state, kTalkVoicer);
        EXPECT_EQ(b.state, kTalkHeard);
        EXPECT_EQ(vendor.state, kTalkUnable);
        EXPECT_EQ(CTalkTree::PictureOf(a), 5);
        EXPECT_EQ(CTalkTree::PictureOf(b), 2);
        EXPECT_EQ(CTalkTree::PictureOf(vendor), 4);
        EXPECT_EQ(a.talkPort, 3322);
        EXPECT_STREQ(a.talkHost, "10.1.1.1");  // after the credentials, without a port in the URL

        // Hearing the second device moves the voicer mark.
        EXPECT_EQ(tree.ReceiveAudio(b), 0);
        EXPECT_EQ(b.state, kTalkVoicer);
        EXPECT_EQ(a.state, kTalkHeard);
        EXPECT_EQ(CTalkTree::MenuOf(b)[1].command, kCmdTreeFilterAudio);
        EXPECT_EQ(CTalkTree::MenuOf(a)[1].command, kCmdTreeReceiveAudio);
        EXPECT_EQ(tree.FilterAudio(b), 0);
        EXPECT_EQ(b.state, kTalkHeard);
        EXPECT_EQ(tree.Voicer(), nullptr);

        tree.DelListen(a);
        tree.DelListen(b);
        tree.DelListen(vendor);  // not talking: nothing
        EXPECT_EQ(a.state, kTalkIdle);
        EXPECT_EQ(b.state, kTalkIdle);
    }
    EXPECT_EQ(manage.calls, (std::vector<std::string>{"add 10.1.1.1:3322 DEV1", "add 10.1.1.2:3322 DEV2", "voicer DEV2",
                                                      "voicer none", "del DEV1", "del DEV2"}));
    EXPECT_EQ(manage.references, 0);
}

TEST(TalkTreeTest, LookupFailureLeavesTheStateAndIsReturned) {
    FakeTalkManage manage;
    CTalkTree tree(&manage, Lookup);
    TalkTreeItem broken = CTalkTree::MakeItem(2, kTalkNodeDevice, "BROKEN", "d", "X", true, "");
    EXPECT_EQ(tree.AddListen(broken), -8007);
    EXPECT_EQ(broken.state, kTalkIdle);
    EXPECT_TRUE(manage.calls.empty());
    TalkTreeItem area = CTalkTree::MakeItem(9, kTalkNodeArea, "10", "d", "East", true, "");
    EXPECT_EQ(CTalkTree::MenuOf(area).size(), 2u);
    EXPECT_EQ(tree.AddListen(area), 0);  // an area itself never talks
}

}  // namespace
