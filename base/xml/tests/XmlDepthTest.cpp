// Deeply nested documents are refused before TinyXML recurses into them, and
// the depth scan never counts fewer levels than TinyXML would parse.
#include <gtest/gtest.h>

#include <time.h>

#include <string>

#include "XmlTestSupport.h"
#include "xml/XmlDepth.h"
#include "xml/XmlMemory.h"

namespace {

std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

std::string Nested(int levels, const std::string& open = "<a>", const std::string& close = "</a>") {
    return Repeat(open, levels) + Repeat(close, levels);
}

// Levels of elements below (and including) `element`.
int DepthOf(IZXmlElement* element) {
    int deepest = 0;
    for (IZXmlElement* child = element->FirstChildElement(nullptr); child; child = child->NextSiblingElement()) {
        const int below = DepthOf(child);
        if (below > deepest) deepest = below;
    }
    return deepest + 1;
}

// The calling thread's CPU time: a bound on the parser's work that a busy machine does not stretch.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

TEST(XmlDepthTest, DeepDocumentsAreRefusedEverywhereTextIsParsed) {
    ZXmlPtr<IZXmlParser> parser(ZevoCreateParser());
    struct Case {
        const char* name;
        std::string text;
        bool accepted;
    } cases[] = {
        {"at the bound", Nested(kMaxXmlDepth), true},
        {"one level more", Nested(kMaxXmlDepth + 1), false},
        {"40,000 levels", Nested(40000), false},
        {"only opened, never closed", Repeat("<a>", 40000), false},
        {"with attributes", Nested(kMaxXmlDepth + 1, "<e k=\"v\" n='1'>", "</e>"), false},
        {"many empty siblings", "<r>" + Repeat("<b/>", 20000) + "</r>", true},
        {"many closed siblings", "<r>" + Repeat("<b>x</b>", 20000) + "</r>", true},
    };
    for (const Case& c : cases) {
        ZXmlPtr<IZXmlDocument> document(parser->CreateDocument());
        const double start = ThreadCpuSeconds();
        EXPECT_EQ(document->Parse(c.text.c_str()) == 0, c.accepted) << c.name;
        if (!c.accepted) {
            EXPECT_NE(std::string(document->GetErrorText()).find("nested deeper"), std::string::npos) << c.name;
            EXPECT_EQ(document->FirstChildElement(nullptr), nullptr) << c.name;
        }
        EXPECT_LT(ThreadCpuSeconds() - start, 5.0) << c.name;

        // The same text as a file.
        const std::string path = TestFolder() + "/deep.xml";
        WriteFileBytes(path, c.text);
        EXPECT_EQ(document->LoadFile(path.c_str()) == 0, c.accepted) << c.name << " (file)";
    }
}

// Texts where a careless scan would see fewer levels than TinyXML parses:
// markup inside quotes, comments, CDATA, declarations and unknown nodes.
TEST(XmlDepthTest, TheScanNeverCountsFewerLevelsThanTinyXmlParses) {
    ZXmlPtr<IZXmlParser> parser(ZevoCreateParser());
    const char* texts[] = {
        "<a><b><c></c></b></a>",
        "<a x='</a></a>'><b y=\"/>\"><c/></b></a>",
        "<a x=1><b y=2><c z=3/></b></a>",
        "<a><!-- <x><y><z> --><b><![CDATA[<q><r>]]><c/></b></a>",
        "<?xml version=\"1.0\" encoding='x>'?><a><b><c/></b></a>",
        "<?xml other=\"><a><b><c></c></b></a>",
        "<?pi x=\"><a><b><c></c></b></a>\"?>",
        "<!DOCTYPE a \"><a><b><c></c></b></a>",
        "<a>< b><c><d></d></c></a>",
        "<a></x><b><c></c></b></a>",
        "<_a><\xC3\xA9><c/></\xC3\xA9></_a>",
        "<a\n x\n=\n'1'\n><b\t/></a>",
    };
    for (const char* text : texts) {
        ZXmlPtr<IZXmlDocument> document(parser->CreateDocument());
        if (document->Parse(text) != 0) continue;  // what TinyXML refuses cannot recurse
        int parsed = 0;
        for (IZXmlElement* top = document->FirstChildElement(nullptr); top; top = top->NextSiblingElement()) {
            const int depth = DepthOf(top);
            if (depth > parsed) parsed = depth;
        }
        // An empty element at the bottom costs TinyXML no recursion, so the
        // scan may count one level less than the tree has, never two.
        EXPECT_TRUE(parsed < 2 || XmlNestsDeeperThan(text, parsed - 2)) << text << " nests " << parsed;
        EXPECT_FALSE(XmlNestsDeeperThan(text, parsed)) << text << " nests " << parsed;
    }
}

TEST(XmlDepthTest, BytesHeldFollowTheDocumentsAlive) {
    ZXmlPtr<IZXmlParser> parser(ZevoCreateParser());
    const int64_t before = ZevoXmlBytesHeld();
    {
        ZXmlPtr<IZXmlDocument> document(parser->CreateDocument());
        ASSERT_EQ(document->Parse(("<m>" + std::string(10000, 'x') + "</m>").c_str()), 0);
        EXPECT_GE(ZevoXmlBytesHeld() - before, 10000);
        for (int i = 0; i < 100; ++i) document->FirstChildElement("m");
        const int64_t withWrappers = ZevoXmlBytesHeld();
        EXPECT_GT(withWrappers - before, 10000 + 100 * 8);
        ZXmlPtr<IZXmlElement> copy(document->Clone());
        EXPECT_GE(ZevoXmlBytesHeld() - withWrappers, 10000);
    }
    EXPECT_EQ(ZevoXmlBytesHeld(), before);
}

}  // namespace
