#pragma once
// The set-up tool's use of kol_net_api's multicast search: the search starts
// on the first query and is reused by the later ones; configuration messages
// go to one decoder by its tag. The handlers run on the search's receive
// thread: a window hands what they get to its own thread.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "netapi/KolNetApi.h"

class CDecoderSearch {
public:
    using ReplyHandler = std::function<void(const std::string& source, const std::vector<uint8_t>& payload)>;
    using StatusHandler = std::function<void(int32_t error)>;

    static constexpr const char* kGroup = "224.0.0.99";
    static constexpr int kGroupPort = 40086;
    static constexpr int kLocalPort = 6000;

    CDecoderSearch() = default;
    // Ends the search; no handler runs once it returns.
    ~CDecoderSearch();
    CDecoderSearch(const CDecoderSearch&) = delete;
    CDecoderSearch& operator=(const CDecoderSearch&) = delete;

    // Sends a query for the decoder records; false when the search port cannot be opened.
    bool Query(ReplyHandler onReply);
    // Sends one configuration message to the decoder with that tag; the
    // decoder's status answer goes to `onStatus`. False before any search.
    bool Configure(const std::string& source, int msgId, const void* payload, int length, StatusHandler onStatus);
    // No status handler runs once this returns. Handlers run under the
    // search's lock: they only hand their values on (a post), never call back in.
    void ForgetStatusHandler();

private:
    static void OnReply(const KolNetCallbackRecord* record, const KolNetEvent* event);
    static void OnStatus(const KolNetCallbackRecord* record, const KolNetEvent* event);

    std::mutex m_mutex;
    ReplyHandler m_onReply;
    StatusHandler m_onStatus;
    KolNetSearch* m_search = nullptr;
    bool m_started = false;
};
