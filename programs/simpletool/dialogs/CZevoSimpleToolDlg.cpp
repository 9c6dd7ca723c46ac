/*
 * Lists the decoders that answer a query and opens the settings sheet of one of them. StartSearch
 * empties the list and sends the query; each reply is posted from the receive thread to m_worker,
 * and OnReply adds it to both m_decoders and the list widget. The two are cleared and filled
 * together, so a line's index is also its index in m_decoders, which OpenSettings relies on. The
 * search object is made on the first search and then serves later searches and the sheet's
 * messages.
 */
#include "simpletool/dialogs/CZevoSimpleToolDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "language/TextTemplate.h"
#include "netapi/KolNetApi.h"
#include "platform/ui/DialogItems.h"
#include "simpletool/dialogs/CAboutDlg.h"
#include "simpletool/dialogs/CPropertySheetCfg.h"
#include "simpletool/dialogs/ToolText.h"
#include "simpletool/models/DecoderText.h"

namespace {

struct Column {
    const char* key;  // of its header's text
    int width;
};
// The order has to follow DecoderList::ColumnTexts, because OnReply puts those texts into the
// columns by position.
const Column kColumns[] = {{"col_id", 70},           {"col_type", 80},         {"col_screens", 60},
                           {"col_name", 100},        {"col_platform_id", 120}, {"col_platform_ip", 100},
                           {"col_platform_port", 90}};

}  // namespace

CZevoSimpleToolDlg::CZevoSimpleToolDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(ToolText("title"));
    SetDlgCtrlID(this, IDD);
    // A report list: one line per decoder, no tree.
    m_list = new QTreeWidget(this);
    SetDlgCtrlID(m_list, IDC_LIST);
    m_list->setAccessibleName(ToolText("list"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setColumnCount(static_cast<int>(std::size(kColumns)));
    QStringList headers;
    for (const Column& column : kColumns) headers << ToolText(column.key);
    m_list->setHeaderLabels(headers);
    int width = 0;
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
        m_list->setColumnWidth(i, kColumns[i].width);
        width += kColumns[i].width;
    }
    // The column widths add up to 620, so the list is at least 644 wide.
    m_list->setMinimumSize(width + 24, 260);

    m_searchButton = new QPushButton(ToolText("search"), this);
    SetDlgCtrlID(m_searchButton, IDC_SEARCH);
    auto* about = new QPushButton(ToolText("about"), this);
    SetDlgCtrlID(about, IDC_ABOUT);

    m_status = new QLabel(this);
    m_status->setAccessibleName(ToolText("status"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(about);
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_searchButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    m_searchTimer.setSingleShot(true);
    m_searchTimer.setTimerType(Qt::PreciseTimer);  // a coarse timer may free the button up to 5 % early
    // The timer only frees the button. A reply that comes after the 5 s is still added to the
    // list.
    connect(&m_searchTimer, &QTimer::timeout, this, [this] { m_searchButton->setEnabled(true); });
    connect(m_searchButton, &QPushButton::clicked, this, [this] { StartSearch(); });
    connect(about, &QPushButton::clicked, this, [this] { ShowAbout(); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { OpenSettings(m_list->indexOfTopLevelItem(item)); });
    // Paired with kol_net_uninit() in the destructor.
    kol_net_init();
}

CZevoSimpleToolDlg::~CZevoSimpleToolDlg() {
    // The search ends first, so no reply is handed over any more; then the worker drops what is queued.
    m_search.reset();
    m_worker.Shutdown();
    // Comes after m_search.reset(), since the search's destructor still calls into the library.
    kol_net_uninit();
}

void CZevoSimpleToolDlg::StartSearch() {
    // Enabled again by the timer, or at once in the failure branch below.
    m_searchButton->setEnabled(false);
    m_status->clear();
    m_list->clear();
    m_decoders.Clear();
    // A later search reuses the object, so the port stays open and Query() only swaps the handler
    // and sends again. After a failed start the object stays too, and the next press tries the
    // port once more.
    if (!m_search) m_search = std::make_unique<CDecoderSearch>();
    // Source and payload are captured by value, because the references may be gone by the time the
    // posted OnReply runs.
    const bool sent = m_search->Query([this](const std::string& source, const std::vector<uint8_t>& payload) {
        m_worker.Post([this, source, payload] { OnReply(source, payload); });
    });
    if (!sent) {
        m_searchButton->setEnabled(true);
        QMessageBox box(
            QMessageBox::Warning, windowTitle(),
            QString::fromStdString(FillTemplate(ToolText("port_busy").toStdString(), {}, {CDecoderSearch::kLocalPort})),
            QMessageBox::NoButton, this);
        box.addButton(ToolText("ok"), QMessageBox::AcceptRole);
        box.exec();
        return;
    }
    m_searchTimer.start(kSearchMs);
}

void CZevoSimpleToolDlg::OnReply(const std::string& source, const std::vector<uint8_t>& payload) {
    // A payload that gave no new row must not reach the widget either, or the line indexes would
    // no longer match m_decoders.
    if (m_decoders.Add(source, payload.data(), static_cast<int>(payload.size())) != DecoderList::Added::kRow) return;
    const std::vector<std::string> texts = DecoderList::ColumnTexts(m_decoders.Rows().back().record);
    QStringList columns;
    for (const std::string& text : texts) columns << QString::fromStdString(text);
    // The type comes as a language key, not as a text to show.
    columns[1] = ToolText(texts[1].c_str());
    m_list->addTopLevelItem(new QTreeWidgetItem(columns));
}

void CZevoSimpleToolDlg::OpenSettings(int row) {
    // Without a search there is nothing to send through. The range check also covers the -1 that
    // indexOfTopLevelItem gives for an item it does not find.
    if (!m_search || row < 0 || row >= static_cast<int>(m_decoders.Rows().size())) return;
    const DecoderRow& decoder = m_decoders.Rows()[static_cast<size_t>(row)];
    CPropertySheetCfg sheet(*m_search, decoder, this);
    sheet.exec();
    // The listed row keeps the record from the search, so the new values show only after another
    // search.
    if (sheet.Applied())
        m_status->setText(QString::fromStdString(
            FillTemplate(ToolText("applied").toStdString(), {DecoderText(decoder.record.name)}, {})));
}

void CZevoSimpleToolDlg::ShowAbout() {
    CAboutDlg about(this);
    about.exec();
}
