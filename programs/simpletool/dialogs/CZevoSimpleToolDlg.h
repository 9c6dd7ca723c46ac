#pragma once
// The set-up tool's main dialog: a search for the decoders on the local
// network (5 s), their list, and the settings sheet of the one double-clicked.
#include <QDialog>
#include <QTimer>
#include <memory>

#include "platform/ui/UiWorker.h"
#include "simpletool/models/CDecoderSearch.h"
#include "simpletool/models/DecoderList.h"

class QLabel;
class QPushButton;
class QTreeWidget;

class CZevoSimpleToolDlg : public QDialog {
public:
    enum { IDD = 102, IDC_LIST = 1000, IDC_SEARCH = 1001, IDC_ABOUT = 1026 };
    static constexpr int kSearchMs = 5000;

    explicit CZevoSimpleToolDlg(QWidget* parent = nullptr);
    ~CZevoSimpleToolDlg() override;

    const DecoderList& Decoders() const { return m_decoders; }
    // The settings sheet of a listed decoder, modal.
    void OpenSettings(int row);

private:
    void StartSearch();
    void OnReply(const std::string& source, const std::vector<uint8_t>& payload);
    void ShowAbout();

    QTreeWidget* m_list = nullptr;
    QPushButton* m_searchButton = nullptr;
    QLabel* m_status = nullptr;
    QTimer m_searchTimer;
    DecoderList m_decoders;
    std::unique_ptr<CDecoderSearch> m_search;
    CUiWorker m_worker;  // last: it goes first, and no posted reply runs after
};
