#pragma once
// One talk connection (the handle of koltalk's exports): connect, send the
// request, check the answer, then frames both ways. Its handler runs on its
// loop's thread with the loop lock held; sends come from the owner's thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "talk/koltalk/CTalkReceiver.h"
#include "talk/koltalk/KolTalk.h"
#include "talk/koltalk/TalkWire.h"

struct TalkLoop;

struct TalkClient {
    enum State { Connecting = 1, RequestSent = 2, Talking = 3, Failed = 4 };

    // Opens the socket and starts connecting; null when that fails at once.
    static TalkClient* Open(std::shared_ptr<TalkLoop> loop, const char* ip, uint16_t port,
                            const TalkCallbacks& callbacks, void* user, const TalkMediaInfo& media);

    void Ref();
    // Drops a reference; the last one unregisters and frees the client (under
    // the loop lock, so the loop never holds a client being freed). The loop's
    // own short holds are not logged.
    void Unref(bool logged = true);
    // Closes for its owner: no callback runs once this returns; then drops
    // the reference open took.
    void Close();
    int Send(uint8_t* frame);

    // Loop side.
    void OnEvents(uint32_t events);
    void Fail(const char* debugText);
    int Socket() const { return m_socket; }
    uint64_t Serial() const { return m_serial; }

    void* m_userData = nullptr;  // set_user_data

private:
    TalkClient(std::shared_ptr<TalkLoop> loop, int socket, const TalkCallbacks& callbacks, void* user,
               const TalkMediaInfo& media);
    ~TalkClient();
    void SendRequest();
    void Receive();

    std::shared_ptr<TalkLoop> m_loop;
    int m_socket;
    uint64_t m_serial;
    TalkMode m_mode;
    std::atomic<int> m_state{Connecting};
    TalkMediaInfo m_media;
    TalkCallbacks m_callbacks;
    void* m_user;
    std::atomic<int32_t> m_references{1};
    bool m_closed = false;         // under the loop lock
    bool m_errorReported = false;  // under the loop lock
    CTalkReceiver m_receiver;
};
