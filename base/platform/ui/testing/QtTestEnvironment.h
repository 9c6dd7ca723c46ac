#pragma once
// Include once in a GoogleTest binary that needs widgets: makes the
// QApplication before the first test (headless under QT_QPA_PLATFORM=offscreen)
// and keeps it for the whole run.
#include "platform/ui/WaitHold.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

class CQtTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!QApplication::instance()) {
            m_app = std::make_unique<QApplication>(m_argc, m_argv);
        }
        // A window destroyed inside a wait fails the test run.
        SetWaitFaultsFatal(true);
    }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_name[16] = "zevo-test";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
};

inline ::testing::Environment* const g_qtTestEnvironment = ::testing::AddGlobalTestEnvironment(new CQtTestEnvironment);
