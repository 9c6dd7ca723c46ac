/*
 * Turns a button's clicked signal into a WM_COMMAND message to its parent. Id and parent are read
 * at each click, so later changes count; connecting twice would send two messages per click.
 */
#include "controls/ClickNotification.h"

#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"

#include <QAbstractButton>

void SendClicksToParent(QAbstractButton* button) {
    QObject::connect(button, &QAbstractButton::clicked, button, [button] {
        const WPARAM command = MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED);
        SendMessage(WindowHandle(button->parentWidget()), WM_COMMAND, command,
                    reinterpret_cast<LPARAM>(WindowHandle(button)));
    });
}
