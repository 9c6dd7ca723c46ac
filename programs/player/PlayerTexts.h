#pragma once
// The player's texts: the keys of its caption, the controls' names and tips
// and its messages in section "player" of the language files, and the file
// dialogs' filters (patterns, the same in every language).
namespace PlayerTexts {

constexpr const wchar_t* kSection = L"player";
constexpr const wchar_t* kCaption = L"caption";
constexpr const wchar_t* kOpen = L"open";
constexpr const wchar_t* kPlay = L"play";
constexpr const wchar_t* kPause = L"pause";
constexpr const wchar_t* kStop = L"stop";
constexpr const wchar_t* kFaster = L"faster";
constexpr const wchar_t* kSlower = L"slower";
constexpr const wchar_t* kSound = L"sound";
constexpr const wchar_t* kSnapshot = L"snapshot";
constexpr const wchar_t* kFullScreen = L"full_screen";
constexpr const wchar_t* kSlider = L"slider";
constexpr const wchar_t* kTime = L"time";
constexpr const wchar_t* kPicture = L"picture";
constexpr const wchar_t* kPrompt = L"prompt";
constexpr const wchar_t* kOpenFailed = L"open_failed";  // %d: the adapter's code
constexpr const wchar_t* kSnapshotFailed = L"snapshot_failed";
constexpr const wchar_t* kOpenFilter = L"FILE(*.hik *.dah *.hbn *.xmt *.mkv *.avi *.mp4)";
constexpr const wchar_t* kSaveFilter = L"JPEG(*.jpg *.jpeg)";

}  // namespace PlayerTexts
