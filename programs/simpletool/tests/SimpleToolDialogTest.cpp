// The set-up tool's windows headless, against the fake decoders in a network
// namespace of the test's own: the search and its list, the settings sheet
// with its checks, confirmation and the decoder's status answer.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "FakeDecoder.h"
#include "NamespaceEnvironment.h"
#include "language/IZLanguage.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "simpletool/dialogs/CNetworkParamPage.h"
#include "simpletool/dialogs/CPropertySheetCfg.h"
#include "simpletool/dialogs/CRegisterParamPage.h"
#include "simpletool/dialogs/CZevoSimpleToolDlg.h"
#include "simpletool/models/CDecoderSearch.h"
#include "tests/support/DispatchUntil.h"

namespace {

const auto* const g_namespace = ::testing::AddGlobalTestEnvironment(new NamespaceEnvironment);

// The tool's texts as it ships: the installed language file of its default, Chinese.
class ShippedTexts : public ::testing::Environment {
public:
    void SetUp() override {
        m_language = ZevoCreateLanguage();
        ASSERT_EQ(m_language->Load(ZEVO_BIN_DIR "/tav/language/culanguage_cn.xml", TRUE), 0);
    }
    void TearDown() override { m_language->Release(); }

private:
    IZLanguage* m_language = nullptr;
};
const auto* const g_texts = ::testing::AddGlobalTestEnvironment(new ShippedTexts);

// Answers the message boxes that open while a call runs: each box's text is
// kept and the button with the given text pressed (else the one with the
// second text, so a box that should not have come does not hold the test).
class MessageBoxAnswerer {
public:
    explicit MessageBoxAnswerer(QString button, QString otherwise = QString())
        : m_button(std::move(button)), m_otherwise(std::move(otherwise)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box == m_last) return;
            m_last = box;
            texts.push_back(box->text().toStdString());
            for (const QString& text : {m_button, m_otherwise})
                for (QAbstractButton* button : box->buttons())
                    if (button->text() == text) return button->click();
        });
        m_timer.start(20);
    }
    std::vector<std::string> texts;

private:
    QString m_button;
    QString m_otherwise;
    QTimer m_timer;
    QMessageBox* m_last = nullptr;
};

const QString kOk = QString::fromUtf8("确定");
const QString kYes = QString::fromUtf8("修改");
const QString kNo = QString::fromUtf8("取消");

class SimpleToolTest : public ::testing::Test {
protected:
    void StartDecoders(int count, int firstId, FakeDecoder& decoder, int32_t statusError = 0) {
        FakeDecoder::Options options;
        options.count = count;
        options.firstId = firstId;
        options.statusError = statusError;
        ASSERT_EQ(decoder.Start(options), "");
    }
    // The fixture's fake decoders started as StartDecoders does, found by its
    // search: the row of the first, for a sheet.
    DecoderRow StartAndFind(int count, int firstId, int32_t statusError = 0) {
        StartDecoders(count, firstId, decoder, statusError);
        return SearchedRow(search, decoder, 0);
    }
    // A search made and answered, for a sheet of the decoder at `index`.
    DecoderRow SearchedRow(CDecoderSearch& search, FakeDecoder& decoder, size_t index) {
        std::mutex mutex;
        std::vector<DecoderRow> rows;
        search.Query([&](const std::string& source, const std::vector<uint8_t>& payload) {
            std::lock_guard<std::mutex> lock(mutex);
            DecoderRow row{source, {}};
            std::memcpy(&row.record, payload.data(), sizeof row.record);
            rows.push_back(row);
        });
        EXPECT_TRUE(DispatchUntil(
            [&] {
                std::lock_guard<std::mutex> lock(mutex);
                return rows.size() == decoder.Decoders().size();
            },
            15));
        std::lock_guard<std::mutex> lock(mutex);
        for (const DecoderRow& row : rows)
            if (row.source == decoder.Decoders()[index].tag) return row;
        return {};
    }
    template <class Widget>
    Widget* Control(QWidget* dialog, int id) {
        return qobject_cast<Widget*>(GetDlgItem(dialog, id));
    }
    // Shows the sheet on its second page, the registration.
    void ShowRegisterPage(CPropertySheetCfg& sheet) {
        sheet.show();
        sheet.Tabs()->setCurrentIndex(1);
    }
    // Types into a control of the registration page, shown first.
    void TypeOnRegisterPage(CPropertySheetCfg& sheet, int id, const QString& text) {
        ShowRegisterPage(sheet);
        Control<QLineEdit>(sheet.Tabs()->widget(1), id)->setText(text);
    }
    void ClickOk(CPropertySheetCfg& sheet) { Control<QPushButton>(&sheet, 1)->click(); }
    // OK that a check or the decoder refuses: one more message, naming
    // `mention`, and the sheet stays open.
    void ExpectOkRefused(CPropertySheetCfg& sheet, MessageBoxAnswerer& answers, const std::string& mention) {
        const size_t before = answers.texts.size();
        ClickOk(sheet);
        ASSERT_TRUE(DispatchUntil([&] { return answers.texts.size() == before + 1; }, 15));
        EXPECT_NE(answers.texts.back().find(mention), std::string::npos) << answers.texts.back();
        EXPECT_TRUE(sheet.isVisible());
    }
    // A sheet shown and closed with OK without a change closes at once.
    void ExpectUntouchedOkCloses(CDecoderSearch& search, const DecoderRow& row) {
        CPropertySheetCfg sheet(search, row);
        ShowRegisterPage(sheet);
        ClickOk(sheet);
        EXPECT_EQ(sheet.result(), QDialog::Accepted) << "nothing changed: closed at once";
    }
    // Renames the decoder to "Lobby wall" on its sheet and closes it with OK: no
    // message, the sheet applied, one record sent (`taken`, as the decoder took it).
    void RenameAndSend(const DecoderRow& row, std::vector<uint8_t>& taken) {
        CPropertySheetCfg sheet(search, row);
        TypeOnRegisterPage(sheet, CRegisterParamPage::IDC_NAME, "Lobby wall");
        MessageBoxAnswerer answers(kOk, kNo);  // a question that should not come is declined
        ClickOk(sheet);
        ASSERT_TRUE(DispatchUntil([&] { return !sheet.isVisible() || !answers.texts.empty(); }, 15));
        EXPECT_TRUE(answers.texts.empty()) << answers.texts[0];
        EXPECT_TRUE(sheet.Applied());
        taken = decoder.Decoders()[0].record;
        EXPECT_EQ(decoder.Decoders()[0].recordWrites, 1);
        EXPECT_EQ(FakeDecoder::Text(taken, 8, 32), "Lobby wall");
    }

    // The decoders of a sheet test and the tool's search that found them.
    FakeDecoder decoder;
    CDecoderSearch search;
};

TEST_F(SimpleToolTest, SearchListsEachDecoderOnceAndFreesTheButtonAfterFiveSeconds) {
    FakeDecoder decoders, twin;
    StartDecoders(2, 1, decoders);
    StartDecoders(1, 2, twin);  // answers with decoder id 2 again
    CZevoSimpleToolDlg dialog;
    dialog.show();
    auto* list = Control<QTreeWidget>(&dialog, CZevoSimpleToolDlg::IDC_LIST);
    auto* searchButton = Control<QPushButton>(&dialog, CZevoSimpleToolDlg::IDC_SEARCH);
    ASSERT_TRUE(list && searchButton);
    EXPECT_EQ(list->columnCount(), 7);
    EXPECT_EQ(list->headerItem()->text(4), QString::fromUtf8("平台注册ID"));

    for (int round = 1; round <= 2; ++round) {
        const auto started = std::chrono::steady_clock::now();
        searchButton->click();
        EXPECT_FALSE(searchButton->isEnabled());
        EXPECT_EQ(list->topLevelItemCount(), 0) << "a new search starts from an empty list";
        ASSERT_TRUE(DispatchUntil([&] { return searchButton->isEnabled(); }, 20));
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(4900));
        ASSERT_EQ(list->topLevelItemCount(), 2);
        EXPECT_EQ(dialog.Decoders().Rows().size(), 2u);
        std::set<QString> ids = {list->topLevelItem(0)->text(0), list->topLevelItem(1)->text(0)};
        EXPECT_EQ(ids, (std::set<QString>{"1", "2"}));
        EXPECT_EQ(list->topLevelItem(0)->text(1), QString::fromUtf8("硬解码"));
        EXPECT_EQ(decoders.Queries(), round) << "each search asks again over the same search";
    }
}

TEST_F(SimpleToolTest, ANewAddressIsConfirmedSentAndAnsweredByTheDecoder) {
    const DecoderRow row = StartAndFind(1, 5);
    ASSERT_EQ(row.source, "decoder-5");

    struct Case {
        const char* name;
        QString confirm;
        int recordsAfter;  // records the decoder took
    } cases[] = {{"declined", kNo, 0}, {"confirmed", kYes, 1}};
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        CPropertySheetCfg sheet(search, row);
        sheet.show();
        Control<QLineEdit>(&sheet, CNetworkParamPage::IDC_IP)->setText("192.168.5.55");
        MessageBoxAnswerer answers(one.confirm);
        ClickOk(sheet);
        if (one.recordsAfter > 0) {
            ASSERT_TRUE(DispatchUntil([&] { return sheet.result() == QDialog::Accepted && !sheet.isVisible(); }, 15));
            ASSERT_EQ(answers.texts.size(), 1u);
            EXPECT_NE(answers.texts[0].find("192.168.5.55"), std::string::npos) << "the question names the address";
            EXPECT_TRUE(sheet.Applied()) << "closed on the decoder's answer";
            EXPECT_EQ(FakeDecoder::Text(decoder.Decoders()[0].record, 184, 64), "192.168.5.55");
        } else {
            ASSERT_TRUE(DispatchUntil([&] { return answers.texts.size() == 1; }, 15));
            EXPECT_TRUE(sheet.isVisible()) << "declining keeps the sheet open";
        }
        EXPECT_EQ(decoder.Decoders()[0].recordWrites, one.recordsAfter);
    }
}

TEST_F(SimpleToolTest, MalformedValuesAndUnchangedRecordsSendNothing) {
    const DecoderRow row = StartAndFind(1, 6);
    {
        CPropertySheetCfg sheet(search, row);
        TypeOnRegisterPage(sheet, CRegisterParamPage::IDC_PLATFORM_PORT, "abc");
        MessageBoxAnswerer answers(kOk);
        ExpectOkRefused(sheet, answers, "平台端口");
    }
    ExpectUntouchedOkCloses(search, row);
    // Each closing of a shown network page switched the test output off (message 9), nothing else came.
    ASSERT_TRUE(decoder.WaitForConfigurations(2, 10000)) << decoder.Decoders()[0].configurations;
    EXPECT_EQ(decoder.Decoders()[0].configurations, 2);
    EXPECT_EQ(decoder.Decoders()[0].recordWrites, 0);
    EXPECT_EQ(FakeDecoder::Word(decoder.Decoders()[0].record, 76), 5060);
}

TEST_F(SimpleToolTest, ARefusedOrUnansweredConfigurationKeepsTheSheetOpen) {
    const DecoderRow row = StartAndFind(1, 8, 4);
    CPropertySheetCfg sheet(search, row);
    TypeOnRegisterPage(sheet, CRegisterParamPage::IDC_NAME, "Lobby wall");
    MessageBoxAnswerer answers(kOk);
    ExpectOkRefused(sheet, answers, "4");

    decoder.Stop();  // no answer at all
    ExpectOkRefused(sheet, answers, "没有应答");
    EXPECT_FALSE(sheet.Applied());
}

// While the sheet waits for the answer to a new address, a test message would
// take that answer's place: the test buttons wait too, and the answer, held
// by the decoder until then, still closes the sheet as applied.
TEST_F(SimpleToolTest, TheTestButtonsWaitWithTheSheetForTheStatusAnswer) {
    const DecoderRow row = StartAndFind(1, 12);
    CPropertySheetCfg sheet(search, row);
    sheet.show();
    auto* test = Control<QPushButton>(&sheet, CNetworkParamPage::IDC_TEST_OUTPUT);
    auto* screen = Control<QPushButton>(&sheet, CNetworkParamPage::IDC_TEST_SCREEN);
    ASSERT_TRUE(test && screen && test->isEnabled());
    Control<QLineEdit>(&sheet, CNetworkParamPage::IDC_IP)->setText("192.168.12.50");
    decoder.HoldAnswers(true);
    MessageBoxAnswerer answers(kYes, kOk);
    ClickOk(sheet);
    ASSERT_TRUE(DispatchUntil([&] { return decoder.Decoders()[0].recordWrites == 1; }, 15));
    EXPECT_FALSE(test->isEnabled()) << "the test output can be switched while the answer is awaited";
    EXPECT_FALSE(screen->isEnabled());
    test->click();  // what an operator's click does now
    decoder.HoldAnswers(false);
    ASSERT_TRUE(DispatchUntil([&] { return !sheet.isVisible() || answers.texts.size() > 1; }, 15));
    EXPECT_TRUE(sheet.Applied()) << (answers.texts.empty() ? "" : answers.texts.back());
    EXPECT_EQ(decoder.Decoders()[0].testOutput, 0);
}

// An untouched OK on a record with bytes after its texts' terminators, no
// gateway and spaces around a mask and the platform address sends nothing
// and asks nothing; a rename on it is sent with those bytes kept.
TEST_F(SimpleToolTest, AnUntidyRecordIsSentOnlyWhenChanged) {
    DecoderRow row = StartAndFind(1, 14);
    std::memset(row.record.gateway, 0, sizeof row.record.gateway);
    row.record.ip[sizeof row.record.ip - 1] = 'x';  // after the address's terminator
    std::snprintf(row.record.mask, sizeof row.record.mask, "255.255.255.0 ");
    std::snprintf(row.record.platformIp, sizeof row.record.platformIp, " 10.0.0.9");
    {
        MessageBoxAnswerer answers(kNo, kOk);
        ExpectUntouchedOkCloses(search, row);
        EXPECT_TRUE(answers.texts.empty()) << answers.texts[0];
    }
    std::vector<uint8_t> taken;
    ASSERT_NO_FATAL_FAILURE(RenameAndSend(row, taken));
    EXPECT_EQ(FakeDecoder::Text(taken, 280, 32), "");
    EXPECT_EQ(taken[184 + 63], 'x') << "the decoder's own bytes go back as they came";
    EXPECT_EQ(FakeDecoder::Text(taken, 248, 32), "255.255.255.0 ");
    EXPECT_EQ(FakeDecoder::Text(taken, 80, 64), " 10.0.0.9");
}

// The decoder's texts show whole however long they are: the typing limits
// hold only what the operator types. An untouched OK sends nothing and a
// rename changes only the name's bytes, the rest going back as it came.
TEST_F(SimpleToolTest, LongTextsFromTheDecoderShowWholeAndGoBackAsTheyCame) {
    DecoderRow row = StartAndFind(1, 16);
    const std::string full(32, '7');  // a 32-byte field without its terminator
    struct Field {
        const char* what;
        char* bytes;
        size_t size;
        std::string text;
        int page;  // tab of the sheet
        int id;
        size_t offset;
    } fields[] = {
        {"registration id", row.record.platformId, 32, "34020000001320000001", 1, CRegisterParamPage::IDC_PLATFORM_ID,
         44},
        {"platform host", row.record.platformIp, 64, "nvr-east.corp.lan", 1, CRegisterParamPage::IDC_PLATFORM_IP, 80},
        {"MAC address", row.record.mac, 32, full, 0, CNetworkParamPage::IDC_MAC, 152},
        {"mask", row.record.mask, 32, full, 0, CNetworkParamPage::IDC_MASK, 248},
        {"gateway", row.record.gateway, 32, full, 0, CNetworkParamPage::IDC_GATEWAY, 280},
    };
    for (const Field& field : fields) {
        std::memset(field.bytes, 0, field.size);
        std::memcpy(field.bytes, field.text.data(), field.text.size());
    }
    std::memcpy(row.record.name, full.data(), sizeof row.record.name);
    {
        CPropertySheetCfg sheet(search, row);
        ShowRegisterPage(sheet);
        EXPECT_EQ(Control<QLineEdit>(sheet.Tabs()->widget(1), CRegisterParamPage::IDC_NAME)->text().toStdString(),
                  full);
        for (const Field& field : fields) {
            sheet.Tabs()->setCurrentIndex(field.page);
            auto* edit = Control<QLineEdit>(sheet.Tabs()->widget(field.page), field.id);
            EXPECT_EQ(edit->text().toStdString(), field.text) << field.what;
            edit->setFocus();
            QTest::keyClicks(edit, "9");
            EXPECT_EQ(edit->text().toStdString(), field.text) << field.what << ": past its limit nothing is typed";
            edit->setText(QString::fromStdString(field.text));
        }
        ClickOk(sheet);
        EXPECT_EQ(sheet.result(), QDialog::Accepted) << "nothing changed: closed at once";
    }
    // The limits hold what is typed: the registration id takes 16 characters.
    {
        CPropertySheetCfg sheet(search, row);
        ShowRegisterPage(sheet);
        auto* id = Control<QLineEdit>(sheet.Tabs()->widget(1), CRegisterParamPage::IDC_PLATFORM_ID);
        id->setFocus();
        id->selectAll();
        QTest::keyClicks(id, "12345678901234567890");
        EXPECT_EQ(id->text(), "1234567890123456");
        id->setCursorPosition(4);
        QTest::keyClicks(id, "x");
        EXPECT_EQ(id->text(), "1234567890123456") << "a full field takes nothing, wherever the caret is";
        QTest::keyClick(id, Qt::Key_Backspace);
        QTest::keyClicks(id, "xy");
        EXPECT_EQ(id->text(), "123x567890123456") << "what was typed is cut, the text after the caret stays";
        // Typed over a selection of a decoder's longer text, the field holds no more than its limit.
        id->setText("34020000001320000001");
        id->setSelection(0, 4);
        QTest::keyClicks(id, "ab");
        EXPECT_EQ(id->text(), "0000001320000001");
    }
    std::vector<uint8_t> taken;
    ASSERT_NO_FATAL_FAILURE(RenameAndSend(row, taken));
    for (const Field& field : fields)
        EXPECT_EQ(std::memcmp(taken.data() + field.offset, field.bytes, field.size), 0) << field.what;
}

// The typing limits count the bytes the record keeps, so a name typed in
// Chinese goes to the decoder as shown, never cut inside or after a
// character; a host name is taken for the platform, as decoders send it.
TEST_F(SimpleToolTest, TypedTextsFitTheirFieldsAndAPlatformHostNameIsTaken) {
    const DecoderRow row = StartAndFind(1, 18);
    CPropertySheetCfg sheet(search, row);
    ShowRegisterPage(sheet);
    QWidget* page = sheet.Tabs()->widget(1);
    const QString men = QString::fromUtf8("门");  // three bytes
    auto* name = Control<QLineEdit>(page, CRegisterParamPage::IDC_NAME);
    name->setFocus();
    name->selectAll();
    for (const QString& typed : {men.repeated(12), QString("AB")})
        for (const QChar c : typed)
            QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString(c), Qt::NoModifier);
    const QString shown = men.repeated(10) + "A";  // 31 bytes, the field's
    EXPECT_EQ(name->text(), shown);
    EXPECT_EQ(name->cursorPosition(), 11);
    auto* host = Control<QLineEdit>(page, CRegisterParamPage::IDC_PLATFORM_IP);
    host->setFocus();
    host->selectAll();
    QTest::keyClicks(host, "cms-2.site.lan");
    MessageBoxAnswerer answers(kOk);
    ClickOk(sheet);
    ASSERT_TRUE(DispatchUntil([&] { return !sheet.isVisible() || !answers.texts.empty(); }, 15));
    EXPECT_TRUE(answers.texts.empty()) << answers.texts[0];
    EXPECT_TRUE(sheet.Applied());
    ASSERT_EQ(decoder.Decoders()[0].recordWrites, 1);
    const std::vector<uint8_t> taken = decoder.Decoders()[0].record;
    EXPECT_EQ(FakeDecoder::Text(taken, 8, 32), shown.toStdString());
    EXPECT_EQ(FakeDecoder::Text(taken, 80, 64), "cms-2.site.lan");
}

TEST_F(SimpleToolTest, TestOutputSwitchesAndSoftwareDecodersHideIt) {
    const DecoderRow row = StartAndFind(2, 10);
    {
        CPropertySheetCfg sheet(search, row);
        sheet.show();
        auto* test = Control<QPushButton>(&sheet, CNetworkParamPage::IDC_TEST_OUTPUT);
        ASSERT_TRUE(test && test->isVisible());
        test->click();
        ASSERT_TRUE(decoder.WaitForConfigurations(1, 10000));
        EXPECT_EQ(decoder.Decoders()[0].testOutput, 1);
        EXPECT_EQ(test->text(), QString::fromUtf8("测试关闭"));
        test->click();
        ASSERT_TRUE(decoder.WaitForConfigurations(2, 10000));
        EXPECT_EQ(decoder.Decoders()[0].testOutput, 0);
        EXPECT_EQ(test->text(), QString::fromUtf8("测试输出"));
    }
    ASSERT_TRUE(decoder.WaitForConfigurations(3, 10000)) << "closing sends the switch off again";

    DecoderRow software = row;
    software.record.decodingType = kSoftwareDecoding;
    CPropertySheetCfg sheet(search, software);
    sheet.show();
    EXPECT_FALSE(Control<QPushButton>(&sheet, CNetworkParamPage::IDC_TEST_OUTPUT)->isVisible());
    EXPECT_FALSE(Control<QComboBox>(&sheet, CNetworkParamPage::IDC_NUMBER)->isVisible());
}

}  // namespace

namespace {

// In English (the client's other language) the tool's windows speak it,
// beside Qt's own English texts.
TEST_F(SimpleToolTest, TheToolSpeaksTheLanguageItIsGiven) {
    IZLanguage* language = ZevoCreateLanguage();
    ASSERT_EQ(language->Load(ZEVO_BIN_DIR "/tav/language/culanguage_en.xml", TRUE), 0);
    {
        CZevoSimpleToolDlg dialog;
        EXPECT_EQ(dialog.windowTitle(), "Decoder set-up tool");
        EXPECT_EQ(Control<QPushButton>(&dialog, CZevoSimpleToolDlg::IDC_SEARCH)->text(), "Search");
        DecoderRow row{"decoder-1", {}};
        const std::vector<uint8_t> record = FakeDecoder::DefaultRecord(1);
        std::memcpy(&row.record, record.data(), sizeof row.record);
        CPropertySheetCfg sheet(search, row);
        EXPECT_EQ(sheet.Tabs()->tabText(0), "Network");
        EXPECT_EQ(Control<QPushButton>(&sheet, CNetworkParamPage::IDC_TEST_OUTPUT)->text(), "Test output");
        EXPECT_EQ(Control<QLineEdit>(sheet.Tabs()->widget(1), CRegisterParamPage::IDC_TYPE)->text(), "Hardware");
    }
    ASSERT_EQ(language->Load(ZEVO_BIN_DIR "/tav/language/culanguage_cn.xml", TRUE), 0);
    language->Release();
}

TEST_F(SimpleToolTest, ABusySearchPortIsReported) {
    const int holder = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(CDecoderSearch::kLocalPort);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    CZevoSimpleToolDlg dialog;
    dialog.show();
    auto* searchButton = Control<QPushButton>(&dialog, CZevoSimpleToolDlg::IDC_SEARCH);
    MessageBoxAnswerer answers(kOk);
    searchButton->click();
    ASSERT_TRUE(DispatchUntil([&] { return answers.texts.size() == 1; }, 15));
    EXPECT_NE(answers.texts[0].find("6000"), std::string::npos) << answers.texts[0];
    EXPECT_TRUE(searchButton->isEnabled()) << "the operator can try again";
    close(holder);
}

}  // namespace
