#pragma once
// The live view's snapshots and recordings of one window: the buttons on
// every cell's tool strip, the media folders and file names, and the record
// button's pictures while a window records.
#include <QImage>
#include <memory>
#include <string>

#include "common/WinTypes.h"

class CMediaFileNamer;
class ILiveMediaView;

class CLiveMedia {
public:
    explicit CLiveMedia(ILiveMediaView& view);
    ~CLiveMedia();
    CLiveMedia(const CLiveMedia&) = delete;
    CLiveMedia& operator=(const CLiveMedia&) = delete;

    // The record, snapshot, talk and zoom buttons on every cell's tool strip.
    void AddCellToolButtons();
    void EnsureMediaFolders();
    // 1 when done, else 0 (no right, token taken, no channel); a window without a decoder gives 1.
    int Snapshot(int index);
    // 1 when done, else 0 (no right, no token, no decoder, no channel).
    int StartWindowRecord(int index);
    int StopWindowRecord(int index);
    // Record button 1401: stops the window's recording or starts one.
    void ToggleWindowRecord(int index);
    // The titles of the pop-ups below, in the language of the day (the view's creation).
    void LoadTitles();
    // Decoder event 1 (any thread): the pop-up names the written picture.
    void OnSnapshotWritten(const std::wstring& file);
    // Decoder events 3 and 4 (any thread): the pop-up names the file, and the
    // record button of the recording window turns red or back.
    void OnRecordEvent(HWND surface, bool started, const std::wstring& file);
    // The record button's tooltip (code 1301).
    std::wstring RecordTooltip(int index);

private:
    void ShowRecordButton(HWND surface, bool recording);
    // False, after telling the operator, when the user lacks the local media right.
    bool RequireMediaRight();
    int ChannelNumberOf(int index, bool* known);

    ILiveMediaView& m_view;
    std::unique_ptr<CMediaFileNamer> m_namer;
    QImage m_toolCamera, m_toolCameraSelected;
    std::wstring m_photoTitle, m_recordTitle, m_stopRecordTitle;
};
