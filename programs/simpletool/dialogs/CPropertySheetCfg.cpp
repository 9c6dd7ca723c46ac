/*
 * Takes one decoder's settings from the pages' values to the decoder's answer. OnOk reads both
 * pages, has BuildEditedRecord check them and merge them into a copy of the listed record, and
 * sends the result through the search object. The answer arrives on the search's receive thread,
 * is posted to m_worker and ends in OnStatus, while a single-shot timer ends in OnNoStatus. The
 * running timer is what marks the sheet as waiting, so whichever comes first closes the wait.
 */
#include "simpletool/dialogs/CPropertySheetCfg.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstring>

#include "language/TextTemplate.h"
#include "platform/ui/DialogItems.h"
#include "simpletool/dialogs/CNetworkParamPage.h"
#include "simpletool/dialogs/CRegisterParamPage.h"
#include "simpletool/dialogs/ToolText.h"
#include "simpletool/models/CDecoderSearch.h"
#include "simpletool/models/DecoderText.h"

namespace {

// A question with the tool's own button texts; true when the operator confirms.
// (Its own words, not the sheet's OK and Cancel, so no one presses the wrong one.)
bool Confirm(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(ToolText("change"), QMessageBox::AcceptRole);
    box.addButton(ToolText("cancel"), QMessageBox::RejectRole);
    box.exec();
    // Comparing with the one confirming button makes Escape or closing the box count as a no.
    return box.clickedButton() == yes;
}

void Tell(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
    box.addButton(ToolText("ok"), QMessageBox::AcceptRole);
    box.exec();
}

}  // namespace

CPropertySheetCfg::CPropertySheetCfg(CDecoderSearch& search, const DecoderRow& row, QWidget* parent)
    : QDialog(parent), m_search(search), m_row(row) {
    setWindowTitle(ToolText("sheet_title"));
    m_tabs = new QTabWidget(this);
    m_tabs->setAccessibleName(ToolText("pages"));
    m_network = new CNetworkParamPage(row.record, search, row.source, m_tabs);
    m_register = new CRegisterParamPage(row.record, m_tabs);
    m_tabs->addTab(m_network, ToolText("network_page"));
    m_tabs->addTab(m_register, ToolText("register_page"));

    m_ok = new QPushButton(ToolText("ok"), this);
    SetDlgCtrlID(m_ok, 1);
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(ToolText("cancel"), this);
    SetDlgCtrlID(cancel, 2);
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Single shot, so each send has one time-out, and isActive() tells OnStatus whether the wait
    // is still open.
    m_statusTimer.setSingleShot(true);
    connect(&m_statusTimer, &QTimer::timeout, this, [this] { OnNoStatus(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);
}

// The stored handler holds `this`. Dropping it here, before the members go, means that no answer
// can reach m_worker while it is being destroyed.
CPropertySheetCfg::~CPropertySheetCfg() { m_search.ForgetStatusHandler(); }

void CPropertySheetCfg::OnOk() {
    const NetworkValues network = m_network->Values();
    const RegisterValues registration = m_register->Values();
    DecoderRecord edited;
    std::string error;
    // A page that was never shown is passed as null, and its part of the record stays as the
    // decoder sent it.
    if (!BuildEditedRecord(m_row.record, m_network->WasShown() ? &network : nullptr,
                           m_register->WasShown() ? &registration : nullptr, edited, error)) {
        Tell(this, QMessageBox::Warning, windowTitle(), ToolText(error.c_str()));
        return;
    }
    // Comparing the raw bytes works because the edited record starts as a copy and unchanged
    // fields are not rewritten. When they are equal nothing is sent, and the sheet closes with
    // Applied() still false.
    if (std::memcmp(&edited, &m_row.record, sizeof edited) == 0) {
        accept();
        return;
    }
    // Anyone on the network can send this message: the operator says yes to a new address.
    if (ChangesAddress(m_row.record, edited) &&
        !Confirm(this, windowTitle(),
                 QString::fromStdString(FillTemplate(ToolText("address_question").toStdString(),
                                                     {DecoderText(m_row.record.name), DecoderText(edited.ip)}, {}))))
        return;
    // The inner lambda runs on the receive thread under the search's lock, so it touches no widget
    // and only posts the status on.
    const bool sent =
        m_search.Configure(m_row.source, kDecoderRecordMessage, &edited, sizeof edited,
                           [this](int32_t status) { m_worker.Post([this, status] { OnStatus(status); }); });
    if (!sent) {
        Tell(this, QMessageBox::Warning, windowTitle(), ToolText("not_sent"));
        return;
    }
    WaitForStatus(true);
    m_statusTimer.start(kStatusWaitMs);
}

// Called with true after a successful send, and with false from both ways the wait can end. Cancel
// stays enabled throughout.
void CPropertySheetCfg::WaitForStatus(bool waiting) {
    m_ok->setEnabled(!waiting);
    m_network->EnableTests(!waiting);
}

void CPropertySheetCfg::OnStatus(int32_t error) {
    if (!m_statusTimer.isActive()) return;  // an answer after the wait ended
    m_statusTimer.stop();
    WaitForStatus(false);
    // Zero means the decoder took the record. Any other number goes into the refusal text, and the
    // sheet stays open with the typed values for another try.
    if (error != 0) {
        Tell(this, QMessageBox::Warning, windowTitle(),
             QString::fromStdString(FillTemplate(ToolText("refused").toStdString(), {}, {error})));
        return;
    }
    m_applied = true;  // the main dialog tells the operator
    accept();
}

// The timer has run out by now, so an answer that comes after this, with no new send, is dropped
// by OnStatus and Applied() stays false.
void CPropertySheetCfg::OnNoStatus() {
    WaitForStatus(false);
    Tell(this, QMessageBox::Warning, windowTitle(), ToolText("no_answer"));
}
