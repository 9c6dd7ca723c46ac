#pragma once
// How the alarm windows tell the operator something: text and message-box
// flags (16 error, 48 warning, 64 information). The alarm tab's view shows it
// in the shared message box with the caption "public"/"p_prompt".
#include <functional>
#include <string>

#include "common/WinTypes.h"

using AlarmMessageSink = std::function<void(const std::wstring& text, UINT flags)>;

constexpr UINT kAlarmErrorFlags = 0x10;
constexpr UINT kAlarmWarningFlags = 0x30;
constexpr UINT kAlarmInformationFlags = 0x40;
