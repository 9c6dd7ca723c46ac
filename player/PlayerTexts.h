/*
 * Wide string constants fixed at compile time, so using one needs no loading, no language lookup
 * and no clean-up.
 */
#pragma once
// The player's texts: its caption, the controls' names and tips, its messages.
namespace PlayerTexts {

constexpr const wchar_t* kCaption = L"录像播放器";
constexpr const wchar_t* kOpen = L"打开文件";
constexpr const wchar_t* kPlay = L"播放";
constexpr const wchar_t* kPause = L"暂停";
constexpr const wchar_t* kStop = L"停止";
constexpr const wchar_t* kFaster = L"快放";
constexpr const wchar_t* kSlower = L"慢放";
constexpr const wchar_t* kSound = L"声音";
constexpr const wchar_t* kSnapshot = L"抓拍";
constexpr const wchar_t* kFullScreen = L"全屏";
constexpr const wchar_t* kSlider = L"切播";
constexpr const wchar_t* kTime = L"播放时间";
constexpr const wchar_t* kPicture = L"画面";
constexpr const wchar_t* kPrompt = L"提示";
// The one text here with a placeholder: it has to go through a formatting step with an int, so
// that a code of 5 shows as "[5]" at its end.
constexpr const wchar_t* kOpenFailed = L"打开文件失败[%d]";
constexpr const wchar_t* kSnapshotFailed = L"抓拍保存失败";
// The filter is a name followed by patterns in parentheses, separated by spaces; a new file type
// has to go inside that same pair.
constexpr const wchar_t* kOpenFilter = L"FILE(*.hik *.dah *.hbn *.xmt *.mkv *.avi *.mp4)";
constexpr const wchar_t* kSaveFilter = L"JPEG(*.jpg *.jpeg)";

}  // namespace PlayerTexts
