#pragma once
// What the control tests share: the application, screenshots for reviewers,
// a parent that records the messages it receives, and modal runs.
#include "platform/ui/MessageHandler.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/testing/QtTestEnvironment.h"

#include <QDialog>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

// Keeps a picture of the widget for a reviewer (not compared).
inline void SaveScreenshot(QWidget& widget, const char* name) {
    widget.grab().save(QString(ZEVO_ARTIFACT_DIR) + "/controls_" + name + ".png");
}

inline QColor PixelAt(QWidget& widget, int x, int y) { return widget.grab().toImage().pixelColor(x, y); }

// A window that records every message and answers with what the test says.
class CRecordingParent : public QWidget, public IMessageHandler {
public:
    struct Message {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        messages.push_back(Message{msg, wParam, lParam});
        return answer ? answer(msg, wParam, lParam) : 0;
    }
    // The messages of one kind, in order.
    std::vector<Message> Received(UINT msg) const {
        std::vector<Message> found;
        for (const Message& m : messages) {
            if (m.msg == msg) {
                found.push_back(m);
            }
        }
        return found;
    }
    std::vector<Message> messages;
    std::function<LRESULT(UINT, WPARAM, LPARAM)> answer;
};

// Runs the dialog modally with the actions scheduled inside its loop; a
// dialog still open after five seconds is ended with -1.
inline int RunModal(QDialog& dialog, const std::function<int()>& runModal, const std::function<void()>& actions) {
    QTimer::singleShot(0, &dialog, [&dialog, actions] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        actions();
    });
    QTimer::singleShot(5000, &dialog, [&dialog] { dialog.done(-1); });
    return runModal();
}
