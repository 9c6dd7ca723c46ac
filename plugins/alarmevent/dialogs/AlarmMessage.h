#pragma once
// How the alarm windows tell the operator something: text and message-box
// flags (MB_ICONHAND error, MB_ICONEXCLAMATION warning, MB_ICONASTERISK
// information). The alarm tab's view shows it in the shared message box with
// the caption "public"/"p_prompt".
#include <functional>
#include <string>

#include "platform/ui/WindowConstants.h"

using AlarmMessageSink = std::function<void(const std::wstring& text, UINT flags)>;
