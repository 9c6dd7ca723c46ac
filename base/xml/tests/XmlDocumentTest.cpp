// Documents: navigation, texts, attributes, declaration, printing, parsing and files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "XmlTestSupport.h"

namespace {

// Gives each test a fresh parser and a shortcut for documents that are expected to parse. Elements
// reached through a document are borrowed from it and stay raw pointers, while documents, clones
// and attributes are released by the test.
class XmlDocumentTest : public ::testing::Test {
protected:
    ZXmlPtr<IZXmlParser> parser{ZevoCreateParser()};

    ZXmlPtr<IZXmlDocument> Parsed(const char* text) {
        ZXmlPtr<IZXmlDocument> document(parser->CreateDocument());
        // EXPECT is used because ASSERT returns without a value and so cannot stand in a function
        // that returns one. After a failure the test goes on with whatever the document holds.
        EXPECT_EQ(document->Parse(text), 0) << text << ": " << document->GetErrorText();
        return document;
    }
};

TEST_F(XmlDocumentTest, NavigationSkipsEverythingButElements) {
    auto document = Parsed(
        "<?xml version=\"1.0\"?>\n<!-- note -->\n"
        "<root>text<a n=\"1\"/><!-- c --><b/>more<a n=\"2\"/><c/></root>");
    IZXmlElement* root = document->FirstChildElement(nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName(), "root");
    EXPECT_EQ(root->GetDocument(), document.get());

    // The two elements named "a" carry different numbers, so these two lines show from which end
    // each search starts.
    EXPECT_STREQ(root->FirstChildElement("a")->GetAttribute("n"), "1");
    EXPECT_STREQ(root->LastChildElement("a")->GetAttribute("n"), "2");
    EXPECT_STREQ(root->FirstChildElement(nullptr)->GetName(), "a");
    EXPECT_STREQ(root->LastChildElement(nullptr)->GetName(), "c");
    EXPECT_EQ(root->FirstChildElement("missing"), nullptr);

    std::string walked;
    for (IZXmlElement* e = root->FirstChildElement(nullptr); e != nullptr; e = e->NextSiblingElement()) {
        walked += e->GetName();
    }
    // The sibling step takes no name, so the walk visits each element whatever it is called, and
    // the text and comment nodes between them add nothing.
    EXPECT_EQ(walked, "abac");
    walked.clear();
    for (IZXmlElement* e = root->LastChildElement(nullptr); e != nullptr; e = e->PreviousSiblingElement()) {
        walked += e->GetName();
    }
    EXPECT_EQ(walked, "caba");
    // The wrapper of a top-level element has no siblings beyond the root.
    EXPECT_EQ(root->NextSiblingElement(), nullptr);
    // The declaration and the comment ahead of the root are not elements, so they do not count as
    // siblings either.
    EXPECT_EQ(root->PreviousSiblingElement(), nullptr);
}

TEST_F(XmlDocumentTest, TextIsTheLeadingTextNodeOnly) {
    auto document = Parsed("<r><lead>x<b/>y</lead><late><b/>tail</late><none/><empty></empty></r>");
    IZXmlElement* root = document->FirstChildElement("r");
    EXPECT_STREQ(root->FirstChildElement("lead")->GetText(nullptr), "x");
    // The text "tail" stands behind an element and is therefore not the leading text. An element
    // without leading text gives the empty string, not null.
    EXPECT_STREQ(root->FirstChildElement("late")->GetText(nullptr), "");
    EXPECT_STREQ(root->FirstChildElement("none")->GetText(nullptr), "");
    EXPECT_STREQ(root->FirstChildElement("empty")->GetText(nullptr), "");

    // SetText replaces a leading text, or puts a new one in front of the first child.
    IZXmlElement* late = root->FirstChildElement("late");
    EXPECT_EQ(late->SetText("first", FALSE), 0);
    EXPECT_STREQ(late->GetText(nullptr), "first");
    EXPECT_STREQ(late->FirstChildElement("b")->GetName(), "b");
    // A null text is accepted and clears the leading text, here replacing "first".
    EXPECT_EQ(late->SetText(nullptr, FALSE), 0);
    EXPECT_STREQ(late->GetText(nullptr), "");
}

TEST_F(XmlDocumentTest, CdataKeepsItsFlagAndCannotBeBrokenOut) {
    auto document = Parsed("<r><a/><b/></r>");
    IZXmlElement* root = document->FirstChildElement("r");
    root->FirstChildElement("a")->SetText("1 < 2 & 3", TRUE);
    // "]]>" would end a CDATA section early; such a text is stored escaped instead.
    root->FirstChildElement("b")->SetText("x]]><evil/>", TRUE);

    // Printing and parsing again is what shows whether the section holds: the tree in memory would
    // look right even if the written form were broken.
    auto reread = Parsed(PrintedText(document.get()).c_str());
    IZXmlElement* again = reread->FirstChildElement("r");
    BYTE cdata = 0;
    EXPECT_STREQ(again->FirstChildElement("a")->GetText(&cdata), "1 < 2 & 3");
    EXPECT_EQ(cdata, 1);
    // The flag still holds 1 from the read above, so finding 0 below shows that GetText writes it
    // for plain text as well.
    EXPECT_STREQ(again->FirstChildElement("b")->GetText(&cdata), "x]]><evil/>");
    EXPECT_EQ(cdata, 0);
    EXPECT_EQ(again->FirstChildElement("evil"), nullptr);
}

TEST_F(XmlDocumentTest, AttributesAreSetRemovedAndWalked) {
    auto document = Parsed("<r a=\"1\" b=\"2\"/>");
    IZXmlElement* root = document->FirstChildElement(nullptr);
    EXPECT_EQ(root->SetAttribute("c", "3"), 0);  // appended at the end
    // Changing an existing attribute keeps its place, so "a" still comes before the newly added
    // "c" in the walk below. A null value removes the attribute instead of emptying it.
    EXPECT_EQ(root->SetAttribute("a", "one"), 0);
    EXPECT_EQ(root->SetAttribute("b", nullptr), 0);  // removed
    EXPECT_EQ(root->GetAttribute("b"), nullptr);
    EXPECT_EQ(root->GetAttribute("missing"), nullptr);

    std::string walked;
    IZXmlAttribute* attribute = root->FirstAttribute();
    while (attribute != nullptr) {
        walked += std::string(attribute->GetName()) + "=" + attribute->GetValue() + ";";
        // The next attribute has to be fetched before the release, since the current object must
        // not be used after it.
        IZXmlAttribute* next = attribute->Next();
        attribute->Release();
        attribute = next;
    }
    EXPECT_EQ(walked, "a=one;c=3;");

    ZXmlPtr<IZXmlAttribute> last(root->LastAttribute());
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->GetName(), "c");
    ZXmlPtr<IZXmlAttribute> previous(last->Previous());
    EXPECT_STREQ(previous->GetName(), "a");
    // The temporary pointer would release an attribute if one came back against expectation.
    EXPECT_EQ(ZXmlPtr<IZXmlAttribute>(previous->Previous()), nullptr);
    // On an attribute object null means an empty value, unlike SetAttribute on the element, where
    // null removes the attribute.
    EXPECT_EQ(last->SetValue(nullptr), 0);
    EXPECT_STREQ(root->GetAttribute("c"), "");
    // The object works on the element's own attribute: after the renaming the element finds the
    // emptied value under the new name.
    EXPECT_EQ(last->SetName("d"), 0);
    EXPECT_STREQ(root->GetAttribute("d"), "");

    auto bare = Parsed("<r/>");
    EXPECT_EQ(bare->FirstChildElement(nullptr)->FirstAttribute(), nullptr);
    EXPECT_EQ(bare->FirstChildElement(nullptr)->LastAttribute(), nullptr);
}

// A document also offers the element interface. Calls that make no sense on it fail softly: the
// setters give -1, and the getters give null, including GetText, which gives an empty string on an
// element without text.
TEST_F(XmlDocumentTest, ElementOperationsOnADocument) {
    ZXmlPtr<IZXmlDocument> document(parser->CreateDocument());
    EXPECT_EQ(document->GetDocument(), document.get());
    EXPECT_EQ(document->SetName("x"), -1);
    EXPECT_EQ(document->SetText("x", FALSE), -1);
    EXPECT_EQ(document->SetAttribute("x", "y"), -1);
    EXPECT_EQ(document->GetName(), nullptr);
    EXPECT_EQ(document->GetText(nullptr), nullptr);
    EXPECT_EQ(document->GetAttribute("x"), nullptr);
    EXPECT_EQ(document->NextSiblingElement(), nullptr);
    EXPECT_EQ(document->PreviousSiblingElement(), nullptr);
    EXPECT_EQ(document->FirstAttribute(), nullptr);
    EXPECT_EQ(document->LastAttribute(), nullptr);
    EXPECT_EQ(document->FirstChildElement(nullptr), nullptr);
    EXPECT_EQ(PrintedText(document.get()), "");
}

TEST_F(XmlDocumentTest, DeclarationIsPlacedFirstAndReplaced) {
    ZXmlPtr<IZXmlDocument> document(parser->CreateDocument());
    // Null here means that there is no declaration at all. Once one exists, a field left out of it
    // reads as the empty string, as the encoding does at the end of this test.
    EXPECT_EQ(document->GetVersion(), nullptr);
    EXPECT_EQ(document->GetEncoding(), nullptr);
    EXPECT_EQ(document->GetStandalone(), nullptr);

    ASSERT_EQ(document->Parse("<!-- c --><r/>"), 0);
    // The declaration goes ahead of the comment that was already there, since XML allows nothing
    // before it. The null standalone is left out of the print.
    EXPECT_EQ(document->SetDeclaration("1.0", "UTF-8", nullptr), 0);
    EXPECT_EQ(PrintedText(document.get()), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<!-- c -->\n<r />\n");
    // The old declaration is replaced as a whole, not merged: the empty encoding drops the earlier
    // UTF-8.
    EXPECT_EQ(document->SetDeclaration("1.1", "", "yes"), 0);
    EXPECT_EQ(PrintedText(document.get()), "<?xml version=\"1.1\" standalone=\"yes\" ?>\n<!-- c -->\n<r />\n");
    EXPECT_STREQ(document->GetVersion(), "1.1");
    EXPECT_STREQ(document->GetEncoding(), "");
    EXPECT_STREQ(document->GetStandalone(), "yes");
}

TEST_F(XmlDocumentTest, PrintIndentsAndCopiesOnlyWhatFits) {
    auto document = Parsed("<a><b>t</b><c><d/></c></a>");
    const std::string expected = "<a>\n    <b>t</b>\n    <c>\n        <d />\n    </c>\n</a>\n";
    EXPECT_EQ(PrintedText(document.get()), expected);

    const int size = static_cast<int>(expected.size());
    // Print returns the full length however little it copies, so a call without a buffer serves to
    // ask for the size.
    EXPECT_EQ(document->Print(nullptr, 0), size);

    // The buffer is one byte longer than Print is told, and that last byte would reveal a write
    // past the given size.
    std::string exact(expected.size() + 1, '#');
    EXPECT_EQ(document->Print(exact.data(), size), size);
    EXPECT_EQ(exact.substr(0, expected.size()), expected);
    EXPECT_EQ(exact.back(), '#');  // no room: no terminating zero

    // Two spare bytes: Print is told of one, which takes the terminating zero, and the other must
    // stay untouched.
    std::string roomy(expected.size() + 2, '#');
    EXPECT_EQ(document->Print(roomy.data(), size + 1), size);
    EXPECT_EQ(roomy[expected.size()], '\0');
    EXPECT_EQ(roomy.back(), '#');

    std::string shortBuffer(6, '#');
    // Five bytes take the root tag, the line feed and one space of the indent. The returned size
    // is larger than the 5 passed in, which tells the caller that the text was cut.
    EXPECT_EQ(document->Print(shortBuffer.data(), 5), size);
    EXPECT_EQ(shortBuffer, "<a>\n #");
}

TEST_F(XmlDocumentTest, MalformedTextFailsWithReasonAndPosition) {
    struct Case {
        const char* text;
        const char* reason;  // part of the error text
    };
    const Case cases[] = {
        {"", "empty"},
        {"   \n ", "empty"},
        {"just words", "empty"},
        {"<a><b></a>", "line 1, column"},
        {"<a>\n  <b x=\"1\" x=\"2\"/>\n</a>", "line 2, column"},
        {"<a>\n\n<b>", "line"},
        {"<a></b>", "line 1"},
        {"<a>\xE4\xBD", "ends early"},  // cut inside a UTF-8 character
        {"<a>&#x", "ends early"},
    };
    for (const Case& c : cases) {
        ZXmlPtr<IZXmlDocument> document(parser->CreateDocument());
        EXPECT_EQ(document->Parse(c.text), -1) << c.text;
        // ASSERT stops the test here, because strstr below must not be given a null pointer.
        ASSERT_NE(document->GetErrorText(), nullptr) << c.text;
        EXPECT_NE(std::strstr(document->GetErrorText(), c.reason), nullptr)
            << c.text << " gave: " << document->GetErrorText();
        EXPECT_EQ(document->FirstChildElement(nullptr), nullptr) << c.text;
    }
    ZXmlPtr<IZXmlDocument> document(parser->CreateDocument());
    EXPECT_EQ(document->Parse(nullptr), -1);
}

TEST_F(XmlDocumentTest, ParseAppendsAndAFailureKeepsWhatWasThere) {
    auto document = Parsed("<first/>");
    EXPECT_EQ(document->Parse("<second/>"), 0);
    // After a successful parse there is no error text, so null can be read as success.
    EXPECT_EQ(document->GetErrorText(), nullptr);
    // The opening part of this text is well-formed, yet nothing of it may remain: the print below
    // shows just the two elements parsed before.
    EXPECT_EQ(document->Parse("<third><broken></third>"), -1);
    EXPECT_EQ(document->Parse("no markup"), -1);
    EXPECT_EQ(PrintedText(document.get()), "<first />\n<second />\n");
}

TEST_F(XmlDocumentTest, CloneOfADocumentIsIndependent) {
    auto document = Parsed("<r><a>1</a></r>");
    ZXmlPtr<IZXmlElement> copy(document->Clone());
    // Clone returns the element interface, so the cast has to prove that the copy is a full
    // document. The pointer is borrowed; copy still owns the object.
    auto* copiedDocument = dynamic_cast<IZXmlDocument*>(copy.get());
    ASSERT_NE(copiedDocument, nullptr);
    // The original is changed after the copy was taken. If the two shared nodes, the copy would
    // print "changed" instead of 1.
    document->FirstChildElement("r")->FirstChildElement("a")->SetText("changed", FALSE);
    EXPECT_EQ(PrintedText(copiedDocument), "<r>\n    <a>1</a>\n</r>\n");
}

// Texts that need escaping, or that a parser could bend, come back unchanged
// through print and parse, through files, and past xmllint.
TEST_F(XmlDocumentTest, TextsAndAttributesRoundTripUnchanged) {
    // The third text already looks escaped and must come back literally, so its ampersands need
    // escaping themselves. The line feed matters for the attribute, where an XML reader turns a
    // raw one into a space.
    const char* texts[] = {
        "a & b < c > d",          "quote \" and apostrophe '", "&amp; stays literal &lt;", "  leading and trailing  ",
        "two  spaces\tand a tab", "line one\nline two",        "视频监控客户端 – ünïcödé", "]]> outside cdata",
    };
    int index = 0;
    for (const char* text : texts) {
        ZXmlPtr<IZXmlDocument> document(parser->CreateDocument());
        document->SetDeclaration("1.0", "UTF-8", nullptr);
        ZXmlPtr<IZXmlElement> root(parser->CreateElement());
        root->SetName("r");
        root->SetAttribute("value", text);
        // Until the insertion succeeds the smart pointer owns the element, so an early return
        // still frees it. Afterwards the tree owns it, and release() on the next line gives the
        // pointer up without freeing.
        ASSERT_EQ(document->InsertChild(root.get(), nullptr), 0);
        parser->AddChildText(root.release(), "text", text);

        auto reread = Parsed(PrintedText(document.get()).c_str());
        IZXmlElement* again = reread->FirstChildElement("r");
        EXPECT_STREQ(again->GetAttribute("value"), text);
        EXPECT_STREQ(again->FirstChildElement("text")->GetText(nullptr), text);

        std::string path = TestFolder() + "round" + std::to_string(index++) + ".xml";
        ASSERT_EQ(document->SaveFile(path.c_str()), 0) << document->GetErrorText();
        // xmllint judges the file independently; a print and parse by the same library could agree
        // on text that is not well-formed.
        EXPECT_EQ(XmllintComplaint(path), "") << text;
        ZXmlPtr<IZXmlDocument> loaded(parser->CreateDocument());
        ASSERT_EQ(loaded->LoadFile(path.c_str()), 0) << loaded->GetErrorText();
        EXPECT_STREQ(loaded->FirstChildElement("r")->GetAttribute("value"), text);
        EXPECT_STREQ(loaded->FirstChildElement("r")->FirstChildElement("text")->GetText(nullptr), text);
    }
}

// Texts from outside that XML 1.0 cannot carry: what is written stays
// well-formed (xmllint), characters XML cannot carry are left out, broken
// UTF-8 becomes U+FFFD, and ids and numbers come back byte for byte.
TEST_F(XmlDocumentTest, TextsXmlCannotCarryAreCleanedAndTheDocumentStaysWellFormed) {
    // Each pair holds the given text and what must come back. A character cut short gives one
    // replacement, while stray or forbidden bytes give one each: two for the overlong form, three
    // for the surrogate. Control characters and the non-characters U+FFFE and U+FFFF vanish
    // without one, but 0x7F is allowed in XML and stays.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"PU00000000000001-AV-0-01", "PU00000000000001-AV-0-01"},
        {"-2147483648", "-2147483648"},
        {"Gate\x01\x08\x1f camera\x7f", "Gate camera\x7f"},
        {"tab\tline\ncr\r", "tab\tline\ncr\r"},
        {"cut \xE8\xA7", "cut \xEF\xBF\xBD"},
        {"\xFF lone \x80\x80 bytes", "\xEF\xBF\xBD lone \xEF\xBF\xBD\xEF\xBF\xBD bytes"},
        {"overlong \xC0\xAF surrogate \xED\xA0\x80",
         "overlong \xEF\xBF\xBD\xEF\xBF\xBD surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"non-characters \xEF\xBF\xBE\xEF\xBF\xBF end", "non-characters  end"},
        {"视频 \xF0\x9F\x93\xB7 ok", "视频 \xF0\x9F\x93\xB7 ok"},
    };
    int index = 0;
    for (const auto& [given, carried] : cases) {
        ZXmlPtr<IZXmlDocument> document;
        IZXmlDocument* raw = nullptr;
        IZXmlElement* root = parser->CreateMessage(&raw, "Request");
        document.reset(raw);
        ASSERT_NE(root, nullptr);
        root->SetAttribute("name", given.c_str());
        parser->AddChildText(root, "text", given.c_str());
        // Text can enter by three ways: SetAttribute, a child's text and SetValue on an attribute
        // object. This empty attribute prepares the third, and it must be the newest so that
        // LastAttribute finds it.
        root->SetAttribute("also", "");
        ZXmlPtr<IZXmlAttribute> attribute(root->LastAttribute());
        ASSERT_NE(attribute, nullptr);
        attribute->SetValue(given.c_str());

        std::string path = TestFolder() + "carried" + std::to_string(index++) + ".xml";
        ASSERT_EQ(document->SaveFile(path.c_str()), 0);
        EXPECT_EQ(XmllintComplaint(path), "") << given;
        ZXmlPtr<IZXmlDocument> loaded(parser->CreateDocument());
        ASSERT_EQ(loaded->LoadFile(path.c_str()), 0) << loaded->GetErrorText();
        IZXmlElement* again = loaded->FirstChildElement("message");
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(std::string(again->GetAttribute("name")), carried) << given;
        EXPECT_EQ(std::string(again->GetAttribute("also")), carried) << given;
        // Cleaning one attribute must leave its neighbour as it was.
        EXPECT_EQ(std::string(again->GetAttribute("type")), "Request");
        std::string text = again->FirstChildElement("text")->GetText(nullptr);
        // A carriage return in a text comes back as a line feed, as XML reads it.
        if (!carried.empty() && carried.back() == '\r') text.back() = '\r';
        EXPECT_EQ(text, carried) << given;
    }
}

TEST_F(XmlDocumentTest, LoadFileFailuresLeaveAnEmptyDocumentAndSayWhy) {
    const std::string folder = TestFolder();
    WriteFileBytes(folder + "empty.xml", "");
    WriteFileBytes(folder + "broken.xml", "<a>\n  <b>\n</a>\n");
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {folder + "missing.xml", "cannot open"},
        {folder + "empty.xml", "empty"},
        {folder + "broken.xml", "line 3"},
        {folder, "cannot read"},  // a folder, not a file
    };
    for (const Case& c : cases) {
        // Starting with an element in the document shows that a failed load clears it, whereas a
        // failed Parse keeps what was there.
        auto document = Parsed("<old/>");
        EXPECT_EQ(document->LoadFile(c.path.c_str()), -1) << c.path;
        ASSERT_NE(document->GetErrorText(), nullptr);
        EXPECT_NE(std::strstr(document->GetErrorText(), c.reason), nullptr) << document->GetErrorText();
        EXPECT_EQ(document->FirstChildElement(nullptr), nullptr) << c.path;
    }
}

TEST_F(XmlDocumentTest, LoadFileRefusesAFileAboveTheSizeBound) {
    // A 100 MB language file once took the client down before its login window.
    const std::string path = TestFolder() + "huge.xml";
    WriteFileBytes(path, "<r/>");
    // The file still begins with a complete element and is just one byte over the bound, so the
    // refusal must come from its size.
    ASSERT_EQ(truncate(path.c_str(), kMaxXmlFileBytes + 1), 0);  // sparse: costs no disk
    auto document = Parsed("<old/>");
    EXPECT_EQ(document->LoadFile(path.c_str()), -1);
    ASSERT_NE(document->GetErrorText(), nullptr);
    EXPECT_NE(std::strstr(document->GetErrorText(), "larger than"), nullptr) << document->GetErrorText();
    EXPECT_EQ(document->FirstChildElement(nullptr), nullptr);

    // Cutting the file to nothing first drops the long tail. The same document object is then used
    // again, which shows that a refusal does not spoil it for later loads.
    ASSERT_EQ(truncate(path.c_str(), 0), 0);
    WriteFileBytes(path, "<r/>");
    EXPECT_EQ(document->LoadFile(path.c_str()), 0) << document->GetErrorText();
    unlink(path.c_str());
}

TEST_F(XmlDocumentTest, LoadFileNormalisesLineEndsAndKeepsTheByteOrderMark) {
    const std::string path = TestFolder() + "windows.xml";
    WriteFileBytes(path, "\xEF\xBB\xBF<r>\r\n    <a>x\r\ny\rz</a>\r\n</r>\r\n");
    ZXmlPtr<IZXmlDocument> document(parser->CreateDocument());
    ASSERT_EQ(document->LoadFile(path.c_str()), 0) << document->GetErrorText();
    // The pair of carriage return and line feed becomes one line feed, and so does the lone
    // carriage return.
    EXPECT_STREQ(document->FirstChildElement("r")->FirstChildElement("a")->GetText(nullptr), "x\ny\nz");

    ASSERT_EQ(document->SaveFile(path.c_str()), 0);
    // Line feeds inside a text are written as character references, which keeps them apart from
    // the line ends that printing adds as layout.
    EXPECT_EQ(ReadFileBytes(path), "\xEF\xBB\xBF<r>\n    <a>x&#x0A;y&#x0A;z</a>\n</r>\n");
    EXPECT_EQ(XmllintComplaint(path), "");

    // A document that never saw a byte-order mark is saved without one.
    auto plain = Parsed("<r/>");
    // The file at this path still starts with the mark from the save before, so its absence
    // afterwards shows that the document decides, not the old file.
    ASSERT_EQ(plain->SaveFile(path.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(path), "<r />\n");
}

TEST_F(XmlDocumentTest, SaveFileReplacesTheFileInOneStep) {
    namespace fs = std::filesystem;
    const std::string folder = TestFolder() + "save/";
    fs::create_directories(folder);
    const std::string path = folder + "settings.xml";
    WriteFileBytes(path, "<old />\n");
    ::chmod(path.c_str(), 0640);

    auto document = Parsed("<new>1</new>");
    ASSERT_EQ(document->SaveFile(path.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(path), "<new>1</new>\n");
    // The mode 0640 set above must survive. A replacement written as a new file would otherwise
    // get default permissions.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(CountTemporaryFiles(folder), 0);

    // A target that cannot be replaced (here a folder) fails, keeps what was
    // there and leaves no temporary file behind.
    const std::string blocked = folder + "blocked.xml";
    // The inner folder makes it visible below that the blocked target kept its contents.
    fs::create_directories(blocked + "/inside");
    EXPECT_EQ(document->SaveFile(blocked.c_str()), -1);
    ASSERT_NE(document->GetErrorText(), nullptr);
    EXPECT_NE(std::strstr(document->GetErrorText(), "blocked.xml"), nullptr);
    EXPECT_TRUE(fs::is_directory(blocked + "/inside"));
    EXPECT_EQ(CountTemporaryFiles(folder), 0);

    // Missing folders on the way to the target are not created; the save fails.
    EXPECT_EQ(document->SaveFile((folder + "no/such/folder.xml").c_str()), -1);
    // A later success clears the error.
    EXPECT_EQ(document->SaveFile(path.c_str()), 0);
    EXPECT_EQ(document->GetErrorText(), nullptr);
}

}  // namespace
