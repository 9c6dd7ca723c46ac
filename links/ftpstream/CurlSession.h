#pragma once
// One FTP connection on libcurl: an easy handle and the multi handle it runs
// on, which keeps the connection between transfers. Each transfer runs in
// passes of at most 20 ms, so the caller can stop it between two passes.
#include <curl/curl.h>

#include <functional>
#include <memory>
#include <string>

// Starts libcurl once per process; false when it cannot start.
bool StartCurl();

class CurlSession {
public:
    // Null handles when libcurl cannot make them (Valid() is false).
    CurlSession();
    bool Valid() const { return m_easy != nullptr && m_multi != nullptr; }
    CURL* Easy() const { return m_easy.get(); }

    // Runs the transfer set up on Easy() to its end, asking `keepGoing`
    // between passes; CURLE_ABORTED_BY_CALLBACK when it said no.
    CURLcode Run(const std::function<bool()>& keepGoing);

    static constexpr long kPassMs = 20;

private:
    struct EasyCleanup {
        void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
    };
    struct MultiCleanup {
        void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
    };
    // The multi handle goes last: it holds the connection the easy handle used.
    std::unique_ptr<CURLM, MultiCleanup> m_multi;
    std::unique_ptr<CURL, EasyCleanup> m_easy;
};
