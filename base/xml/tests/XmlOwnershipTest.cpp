// Who frees what when elements are created, inserted, navigated, removed and
// released. Run under AddressSanitizer these catch leaks, double frees and
// use after free.
#include <gtest/gtest.h>

#include "XmlTestSupport.h"

namespace {

class XmlOwnershipTest : public ::testing::Test {
protected:
    ZXmlPtr<IZXmlParser> parser{ZevoCreateParser()};

    // A free element named `name` (the caller's).
    IZXmlElement* Free(const char* name) {
        IZXmlElement* element = parser->CreateElement();
        element->SetName(name);
        return element;
    }
};

TEST_F(XmlOwnershipTest, AFreeElementNeverInsertedIsFreedByItsCaller) {
    ZXmlPtr<IZXmlElement> element(Free("loose"));
    EXPECT_EQ(element->GetDocument(), nullptr);
    parser->AddChildText(element.get(), "child", "1");
    parser->AddChildText(element->FirstChildElement("child"), "grandchild", "2");
    element->SetAttribute("a", "b");
    ZXmlPtr<IZXmlElement> copy(element->Clone());
    EXPECT_EQ(copy->GetDocument(), nullptr);
    EXPECT_STREQ(copy->FirstChildElement("child")->FirstChildElement("grandchild")->GetText(nullptr), "2");
}

TEST_F(XmlOwnershipTest, AnInsertedElementStandsForTheNodeInTheTree) {
    ZXmlPtr<IZXmlDocument> document(parser->CreateDocument());
    IZXmlElement* root = Free("root");
    ASSERT_EQ(document->InsertChild(root, nullptr), 0);
    EXPECT_EQ(root->GetDocument(), document.get());
    root->SetName("renamed");  // the wrapper now names the tree's node
    EXPECT_EQ(PrintedText(document.get()), "<renamed />\n");
}

TEST_F(XmlOwnershipTest, InsertingBeforeASiblingPutsACopyInFrontOfIt) {
    ZXmlPtr<IZXmlDocument> document(parser->CreateDocument());
    IZXmlElement* root = Free("r");
    document->InsertChild(root, nullptr);
    IZXmlElement* last = parser->AddChildText(root, "last", "");

    IZXmlElement* middle = Free("middle");
    IZXmlElement* inner = parser->AddChildText(middle, "inner", "x");  // belongs to middle
    ASSERT_EQ(root->InsertChild(middle, last), 0);
    // Both the inserted wrapper and the one below it follow the copy.
    middle->SetAttribute("at", "tree");
    inner->SetText("y", FALSE);
    EXPECT_EQ(inner->GetDocument(), document.get());
    EXPECT_EQ(PrintedText(document.get()),
              "<r>\n    <middle at=\"tree\">\n        <inner>y</inner>\n    </middle>\n    <last></last>\n</r>\n");
}

TEST_F(XmlOwnershipTest, TreesBuiltFromTheLeavesUpAreFreedOnce) {
    // Leaves first, the root last: every node must still be freed exactly once,
    // whether the top ends up in a document or not.
    for (bool intoDocument : {true, false}) {
        ZXmlPtr<IZXmlDocument> document(parser->CreateDocument());
        IZXmlElement* leaf = Free("leaf");
        IZXmlElement* branch = Free("branch");
        IZXmlElement* top = Free("top");
        ASSERT_EQ(branch->InsertChild(leaf, nullptr), 0);
        ASSERT_EQ(top->InsertChild(branch, nullptr), 0);
        EXPECT_EQ(leaf->GetDocument(), nullptr);
        if (intoDocument) {
            ASSERT_EQ(document->InsertChild(top, nullptr), 0);
            EXPECT_EQ(leaf->GetDocument(), document.get());
            EXPECT_EQ(PrintedText(document.get()), "<top>\n    <branch>\n        <leaf />\n    </branch>\n</top>\n");
        } else {
            top->Release();
        }
    }
}

TEST_F(XmlOwnershipTest, OnlyFreeElementsMayBeInsertedAndNothingGoesBelowItself) {
    ZXmlPtr<IZXmlDocument> document(parser->CreateDocument());
    ASSERT_EQ(document->Parse("<r><a/><b/></r>"), 0);
    IZXmlElement* root = document->FirstChildElement("r");
    IZXmlElement* navigated = root->FirstChildElement("a");

    EXPECT_EQ(root->InsertChild(navigated, nullptr), -1);  // already owned by root
    EXPECT_EQ(root->InsertChild(nullptr, nullptr), -1);
    ZXmlPtr<IZXmlDocument> other(parser->CreateDocument());
    EXPECT_EQ(root->InsertChild(other.get(), nullptr), -1);  // a document is never a child

    IZXmlElement* inserted = Free("c");
    ASSERT_EQ(root->InsertChild(inserted, nullptr), 0);
    EXPECT_EQ(document->InsertChild(inserted, nullptr), -1);  // inserted once only

    ZXmlPtr<IZXmlElement> outer(Free("outer"));
    IZXmlElement* below = parser->AddChildText(outer.get(), "below", "");
    EXPECT_EQ(outer->InsertChild(outer.get(), nullptr), -1);
    EXPECT_EQ(below->InsertChild(outer.get(), nullptr), -1);

    // A sibling that is not a child here: nothing is inserted and the element
    // stays the caller's.
    ZXmlPtr<IZXmlElement> stray(Free("stray"));
    EXPECT_EQ(root->InsertChild(stray.get(), below), -1);
    EXPECT_EQ(stray->GetDocument(), nullptr);
    EXPECT_EQ(PrintedText(document.get()), "<r>\n    <a />\n    <b />\n    <c />\n</r>\n");
}

TEST_F(XmlOwnershipTest, RemovedChildrenAreFreedAndTheirWrappersGoInert) {
    ZXmlPtr<IZXmlDocument> document(parser->CreateDocument());
    ASSERT_EQ(document->Parse("<r><a><deep/></a><b/></r>"), 0);
    IZXmlElement* root = document->FirstChildElement("r");
    IZXmlElement* a = root->FirstChildElement("a");
    IZXmlElement* b = root->FirstChildElement("b");
    IZXmlElement* inserted = Free("new");
    a->InsertChild(inserted, nullptr);

    EXPECT_EQ(a->RemoveChild(b), -1);  // not a child of a
    EXPECT_EQ(root->RemoveChild(a), 0);
    EXPECT_EQ(a->GetName(), nullptr);
    EXPECT_EQ(a->FirstChildElement(nullptr), nullptr);
    EXPECT_EQ(a->SetText("x", FALSE), -1);
    EXPECT_EQ(root->RemoveChild(a), -1);
    EXPECT_EQ(PrintedText(document.get()), "<r>\n    <b />\n</r>\n");

    ZXmlPtr<IZXmlElement> loose(Free("loose"));
    EXPECT_EQ(root->RemoveChild(loose.get()), -1);
}

TEST_F(XmlOwnershipTest, ReleasingADocumentReleasesEverythingHandedOut) {
    ZXmlPtr<IZXmlDocument> document(parser->CreateDocument());
    std::string text = "<r>";
    for (int i = 0; i < 200; ++i)
        text += "<item n=\"" + std::to_string(i) + "\"><v>" + std::to_string(i) + "</v></item>";
    text += "</r>";
    ASSERT_EQ(document->Parse(text.c_str()), 0);
    int sum = 0;
    // Each wrapper is owned by the one that found it; none is released here.
    for (IZXmlElement* item = document->FirstChildElement("r")->FirstChildElement("item"); item != nullptr;
         item = item->NextSiblingElement()) {
        sum += parser->GetChildInt(item, "v");
        item->FirstChildElement("v");                               // asked twice: a second wrapper, also owned
        ZXmlPtr<IZXmlAttribute> attribute(item->FirstAttribute());  // attributes are the caller's
    }
    EXPECT_EQ(sum, 199 * 200 / 2);
}

TEST_F(XmlOwnershipTest, ACmsMessageBuiltAndDroppedLeavesNothing) {
    IZXmlDocument* raw = nullptr;
    IZXmlElement* root = parser->CreateMessage(&raw, "GetDeviceList");
    ZXmlPtr<IZXmlDocument> message(raw);
    ASSERT_NE(root, nullptr);
    IZXmlElement* list = parser->AddChildText(root, "list", "");
    for (int i = 0; i < 10; ++i) parser->AddChildText(list, "id", std::to_string(i).c_str());
    ZXmlPtr<IZXmlElement> copy(root->Clone());
    EXPECT_EQ(parser->GetChildInt(copy->FirstChildElement("list"), "id"), 0);
}

TEST_F(XmlOwnershipTest, AFloodOfWalkedSiblingsIsReleasedWithoutDeepRecursion) {
    // Each sibling's wrapper belongs to the one before it: 200,000 siblings walked
    // one by one once overflowed the stack when the document went.
    constexpr int kSiblings = 200000;
    std::string text = "<r>";
    for (int i = 0; i < kSiblings; ++i) text += "<a/>";
    text += "</r>";
    ZXmlPtr<IZXmlDocument> document(parser->CreateDocument());
    ASSERT_EQ(document->Parse(text.c_str()), 0) << document->GetErrorText();
    int walked = 0;
    for (IZXmlElement* a = document->FirstChildElement("r")->FirstChildElement("a"); a != nullptr;
         a = a->NextSiblingElement())
        ++walked;
    EXPECT_EQ(walked, kSiblings);
    document.reset();
}

}  // namespace
