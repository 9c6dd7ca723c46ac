/*
 * Turns wall callbacks into formatted strings, which all go through one private append that stores
 * them under a mutex and then wakes any waiter. A test either takes a copy of what has been
 * recorded so far or blocks until a string with a given prefix is there. Recorded strings stay
 * until they are cleared, so a wait can be met by an event from before the wait began; clear first
 * when only later events count.
 */
#pragma once
// A wall sink for tests: every callback becomes one line of text, kept under
// a lock because notices arrive on the command channel's worker.
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "plugins/tvwall/models/IWallConfigSink.h"

class RecordingWallSink : public IWallConfigSink {
public:
    // The %g fields keep six significant digits, so a third prints as 0.333333 and zero as 0;
    // tests compare that text literally. A line longer than 255 characters is cut to fit.
    void OnScreenInfo(const ST_SCREEN_INFO& s, float x, float y, float length, float width) override {
        char line[256];
        std::snprintf(line, sizeof line, "screen %d num %d name %s wall %d mode %d online %d minor %d at %g %g %g %g",
                      s.id, s.screenNum, s.name, s.twId, s.divisionId, s.onlineState, s.puMinorType, x, y, length,
                      width);
        Add(line);
    }
    void OnDivisionInfo(int twId, int screenId, int divisionId, const ST_DIVISION_INFO& d, int fromNotify) override {
        char line[256];
        std::snprintf(line, sizeof line,
                      "division %d/%d mode %d cell %d action %d group '%s' ch %d '%s' level %d rc %d %s", twId,
                      screenId, divisionId, d.divisionNum, d.actionType, d.groupName, d.encoderChannel, d.encoderName,
                      d.level, d.actionResult, fromNotify ? "notice" : "answer");
        Add(line);
    }
    void OnTwOperate(int action, int twId, int screenId, int divisionId, int divisionNum, int mode) override {
        Add("operate " + std::to_string(action) + " " + std::to_string(twId) + "/" + std::to_string(screenId) +
            " mode " + std::to_string(divisionId) + " cell " + std::to_string(divisionNum) + " op " +
            std::to_string(mode));
    }
    void OnScreenOnline(int twId, int screenId, int state) override {
        Add("online " + std::to_string(twId) + "/" + std::to_string(screenId) + " " + std::to_string(state));
    }
    void OnScreenLock(int twId, int screenId, int lock) override {
        Add("lock " + std::to_string(twId) + "/" + std::to_string(screenId) + " " + std::to_string(lock));
    }
    void OnTwPlay(int twId, int screenId, int divisionId, int keepOther) override {
        Add("play " + std::to_string(twId) + "/" + std::to_string(screenId) + " mode " + std::to_string(divisionId) +
            " keep " + std::to_string(keepOther));
    }
    void OnFullScreenState(int mode, const ST_DIVISION_INFO& d) override {
        Add("full " + std::to_string(mode) + " cell " + std::to_string(d.divisionNum) + " '" + d.encoderName + "'");
    }

    // Hands out a copy, so the caller can walk it while the worker goes on adding.
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }
    // Waits (real time) until a line starting with `prefix` is there.
    bool WaitFor(const std::string& prefix, int ms = 5000) {
        // The lock is released while waiting and held again for each scan. On a time-out the
        // result is the last scan's, so a line that came just in time still counts.
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            for (const std::string& line : m_lines)
                if (line.compare(0, prefix.size(), prefix) == 0) return true;
            return false;
        });
    }

private:
    // The line is stored before the wake-up, so a woken waiter finds it, and the lock is dropped
    // first so that the waiter can take it at once.
    void Add(std::string line) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(std::move(line));
        }
        m_changed.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
};
