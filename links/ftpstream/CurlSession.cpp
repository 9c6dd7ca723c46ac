/*
 * Runs one easy handle through the multi interface in short passes, so Run can be stopped between
 * two of them.
 */
#include "ftpstream/CurlSession.h"

bool StartCurl() {
    static const bool started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return started;
}

CurlSession::CurlSession() : m_multi(curl_multi_init()), m_easy(curl_easy_init()) {}

CURLcode CurlSession::Run(const std::function<bool()>& keepGoing) {
    if (!Valid()) return CURLE_FAILED_INIT;
    if (curl_multi_add_handle(m_multi.get(), m_easy.get()) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(m_multi.get(), &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        bool done = false;
        int left = 0;
        // Empties the queue before `running` is looked at: a finished transfer also brings that
        // count to 0, and only its message tells success from failure.
        while (CURLMsg* message = curl_multi_info_read(m_multi.get(), &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == m_easy.get()) {
                result = message->data.result;
                done = true;
            }
        }
        if (done || running == 0) break;
        if (!keepGoing()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        curl_multi_poll(m_multi.get(), nullptr, 0, kPassMs, nullptr);
    }
    // Each way out of the loop detaches the easy handle, so a later Run can add it again.
    curl_multi_remove_handle(m_multi.get(), m_easy.get());
    return result;
}
