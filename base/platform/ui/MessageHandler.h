#pragma once
// How a window receives the system's numbered messages: a widget class either
// implements IMessageHandler, or any widget gets a handler function with
// SetMessageHandler (which takes precedence). A message nobody handles is
// answered with 0.
#include "common/WinTypes.h"
#include "common/ZevoExport.h"

#include <functional>

class QWidget;

class ZEVO_EXPORT IMessageHandler {
public:
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) = 0;

protected:
    virtual ~IMessageHandler();
};

using MessageHandlerFn = std::function<LRESULT(UINT msg, WPARAM wParam, LPARAM lParam)>;

// Gives the widget a handler function (an empty function removes it).
// User-interface thread only.
ZEVO_EXPORT void SetMessageHandler(QWidget* widget, MessageHandlerFn handler);
