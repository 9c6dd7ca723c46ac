// CMS message documents: their printed shape and the integer reads of fields.
#include <gtest/gtest.h>

#include <climits>

#include "XmlTestSupport.h"

namespace {

// gtest builds this fixture anew for each test, so no parser carries over from one test to the
// next.
class CmsMessageTest : public ::testing::Test {
protected:
    ZXmlPtr<IZXmlParser> parser{ZevoCreateParser()};
};

TEST_F(CmsMessageTest, ANewMessagePrintsInItsWireForm) {
    IZXmlDocument* raw = nullptr;
    IZXmlElement* root = parser->CreateMessage(&raw, "X");
    // CreateMessage hands out two pointers: the document, which the caller must release, and its
    // root element, which belongs to the document and is not released here.
    ZXmlPtr<IZXmlDocument> message(raw);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetDocument(), message.get());
    parser->AddChildText(root, "a", "1");
    EXPECT_EQ(PrintedText(message.get()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
              "<message type=\"X\">\n"
              "    <a>1</a>\n"
              "</message>\n");
}

TEST_F(CmsMessageTest, ListsAndRecordsNestAndReadBack) {
    IZXmlDocument* raw = nullptr;
    IZXmlElement* root = parser->CreateMessage(&raw, "GetGuList");
    ZXmlPtr<IZXmlDocument> message(raw);
    parser->AddChildText(root, "sessionId", "s-1");
    // A null text makes a plain container element, just as the empty string does for each entry
    // below.
    IZXmlElement* list = parser->AddChildText(root, "guList", nullptr);
    for (const char* id : {"7", "8"}) {
        IZXmlElement* entry = parser->AddChildText(list, "gu", "");
        parser->AddChildText(entry, "guId", id);
        parser->AddChildText(entry, "name", "前门 & gate");
    }

    const std::string path = TestFolder() + "message.xml";
    ASSERT_EQ(message->SaveFile(path.c_str()), 0);
    EXPECT_EQ(XmllintComplaint(path), "");

    // The printed text is parsed into a second document, so the checks below see what a receiver
    // would read and not the objects built above.
    ZXmlPtr<IZXmlDocument> reply(parser->CreateDocument());
    ASSERT_EQ(reply->Parse(PrintedText(message.get()).c_str()), 0);
    IZXmlElement* again = reply->FirstChildElement("message");
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->GetAttribute("type"), "GetGuList");
    EXPECT_STREQ(again->FirstChildElement("sessionId")->GetText(nullptr), "s-1");
    std::string ids;
    for (IZXmlElement* gu = again->FirstChildElement("guList")->FirstChildElement("gu"); gu != nullptr;
         gu = gu->NextSiblingElement()) {
        // Appending the ids gives "78" when both entries are present once and in the order they
        // were added; a lost, doubled or swapped entry changes the string.
        ids += std::to_string(parser->GetChildInt(gu, "guId"));
        EXPECT_STREQ(gu->FirstChildElement("name")->GetText(nullptr), "前门 & gate");
    }
    EXPECT_EQ(ids, "78");
}

TEST_F(CmsMessageTest, WithoutATypeTheRootHasNoTypeAttribute) {
    IZXmlDocument* raw = nullptr;
    IZXmlElement* root = parser->CreateMessage(&raw, nullptr);
    ZXmlPtr<IZXmlDocument> message(raw);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetAttribute("type"), nullptr);
    EXPECT_STREQ(root->GetName(), "message");
    EXPECT_EQ(parser->CreateMessage(nullptr, "X"), nullptr);
    EXPECT_EQ(parser->AddChildText(nullptr, "a", "1"), nullptr);
}

// Reading skips leading white space, takes a sign and stops at the first character that is no
// digit, so "42abc" gives 42 and "abc" gives 0. Values beyond int are clamped: cutting 99999999999
// down to 32 bits would give 1215752191, where INT_MAX is expected.
TEST_F(CmsMessageTest, ChildIntReadsLikeAtol) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"0", 0},
        {"", 0},
        {"-1", -1},
        {"42abc", 42},
        {"  +7", 7},
        {"\n\t-12 ", -12},
        {"abc", 0},
        {"2147483647", INT_MAX},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
    };
    for (const Case& c : cases) {
        IZXmlDocument* raw = nullptr;
        IZXmlElement* root = parser->CreateMessage(&raw, "R");
        ZXmlPtr<IZXmlDocument> message(raw);
        parser->AddChildText(root, "resultCode", c.text);
        EXPECT_EQ(parser->GetChildInt(root, "resultCode"), c.value) << '"' << c.text << '"';
    }
    IZXmlDocument* raw = nullptr;
    IZXmlElement* root = parser->CreateMessage(&raw, "R");
    ZXmlPtr<IZXmlDocument> message(raw);
    // A missing field or a null parent reads as -1, while a field without digits reads as 0. A
    // field that holds "-1" gives the same result as a missing one.
    EXPECT_EQ(parser->GetChildInt(root, "missing"), -1);
    EXPECT_EQ(parser->GetChildInt(nullptr, "missing"), -1);
    // On a document the top-level elements are searched.
    ZXmlPtr<IZXmlDocument> flat(parser->CreateDocument());
    ASSERT_EQ(flat->Parse("<count>12</count>"), 0);
    EXPECT_EQ(parser->GetChildInt(flat.get(), "count"), 12);
}

TEST_F(CmsMessageTest, AReceiverAcceptsAnyWhiteSpace) {
    const char* forms[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><message type=\"CuHeartResponse\"><resultCode>0</resultCode>"
        "<time>2026-12-14 10:00:00</time></message>",
        "<?xml version='1.0' encoding='UTF-8'?>\r\n<message\ttype='CuHeartResponse' >\r\n\t<resultCode>0</resultCode>"
        "\r\n\t<time>2026-12-14 10:00:00</time>\r\n</message>\r\n",
    };
    // The second form differs in quotes, tabs and line ends, yet must give the same values. A
    // result code of 0 also proves that the field was found, since a missing one would read as -1.
    for (const char* form : forms) {
        ZXmlPtr<IZXmlDocument> document(parser->CreateDocument());
        ASSERT_EQ(document->Parse(form), 0) << document->GetErrorText();
        IZXmlElement* root = document->FirstChildElement("message");
        ASSERT_NE(root, nullptr);
        EXPECT_STREQ(root->GetAttribute("type"), "CuHeartResponse");
        EXPECT_EQ(parser->GetChildInt(root, "resultCode"), 0);
        EXPECT_STREQ(root->FirstChildElement("time")->GetText(nullptr), "2026-12-14 10:00:00");
    }
}

}  // namespace
