#pragma once
// The live view's snapshots and recordings of one window: the buttons on
// every cell's tool strip, the media folders and file names, and the record
// button's pictures while a window records.
#include <QImage>
#include <memory>
#include <string>

#include "common/WinTypes.h"

class CMediaFileNamer;
class CZRTVideoView;

class CLiveMedia {
public:
    explicit CLiveMedia(CZRTVideoView& view);
    ~CLiveMedia();
    CLiveMedia(const CLiveMedia&) = delete;
    CLiveMedia& operator=(const CLiveMedia&) = delete;

    // The record, snapshot, talk and zoom buttons on every cell's tool strip.
    void AddCellToolButtons();
    void EnsureMediaFolders();
    // Each 1 when done, else 0 (no right, no decoder, no channel).
    int Snapshot(int index);
    int StartWindowRecord(int index);
    int StopWindowRecord(int index);
    // Record button 1401: stops the window's recording or starts one.
    void ToggleWindowRecord(int index);
    // Decoder events 3 and 4: the record button of the recording window turns red or back.
    void ShowRecordButton(HWND surface, bool recording);
    // The record button's tooltip (code 1301).
    std::wstring RecordTooltip(int index);

private:
    // False, after telling the operator, when the user lacks the right (its number as text).
    bool RequireRight(const char* right);
    int ChannelNumberOf(int index, bool* known);

    CZRTVideoView& m_view;
    std::unique_ptr<CMediaFileNamer> m_namer;
    QImage m_toolCamera, m_toolCameraSelected;
};
