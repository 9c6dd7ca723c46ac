#pragma once
// kol_net_api: a flat interface for programs that work with devices without
// the client: log in, open live and recorded streams, read and write
// transparent parameters, upgrade firmware, talk and broadcast voice, and find
// and set devices by multicast. Every object handed out is an opaque handle;
// a handle the library does not know is refused (and logged).
//
// Callbacks run on the library's threads (login, stream, talk loop, search
// receiver); the data they get is valid only during the call.
#include <cstdint>

#include "common/ZevoExport.h"

struct KolNetDevice;
struct KolNetStream;
struct KolNetUpgrade;
struct KolNetTalk;
struct KolNetBroadcast;
struct KolNetSearch;

// What a callback gets: four words (a pointer takes the place of the last).
struct KolNetEvent {
    int32_t word0;
    int32_t word1;
    int32_t word2;
    const void* data;
};

// The caller's records; the library copies them at the call. The callback
// gets the library's copy of the record and the event.
struct KolNetCallbackRecord;
using KolNetCallback = void (*)(const KolNetCallbackRecord* record, const KolNetEvent* event);
struct KolNetCallbackRecord {
    void* user;
    KolNetCallback callback;
};

// Device events: kind (2 a device notice with its decoded data, 0 with type 0
// logged in again after a reconnection, 1 with type 1 offline), type, data
// length, data.
using KolNetEventRecord = KolNetCallbackRecord;

// Login completion of a background login: word1 0 logged in, 1 stopped before
// logging in; word2 the last login result (0 when logged in or stopped by
// logout, the refusal's code when the device refused the user).
struct KolNetLoginOptions {
    int32_t synchronous;  // non-zero: log in during the call
    void* user;
    KolNetCallback completion;
};

// Stream data: word0 1, word2 length, data a copy of the frame (32-byte frame header and payload).
using KolNetStreamRecord = KolNetCallbackRecord;

// Searches: a reply is word0 the message id, word2 the payload length, data
// the payload, followed in the event block by the replying device's source
// text (KolNetSearchReply); a status answer is word1 the device's error code.
using KolNetSearchRecord = KolNetCallbackRecord;
struct KolNetSearchReply {
    KolNetEvent event;
    char source[32];
};

// Receive callback of a talk: a 32-byte frame header (audio, codec 21) and the payload.
using KolNetTalkCallback = void (*)(const uint8_t* frame, int length, void* user);
// The caller's audio format, kept and passed on, never read.
struct KolNetAudioFormat {
    int32_t words[4];
};

// Returned for an argument no call can carry: a null buffer with a length, a
// negative length, a length past what the protocol carries, a port outside
// 0-65535 (the device library's "invalid argument" code).
constexpr int kKolNetBadArgument = -8001;
// The longest transparent parameter: one CMS frame (16 MiB) carries it in
// Base64 with room for the rest of the request.
constexpr int kKolNetMaxParamBytes = (16 * 1024 * 1024 - 64 * 1024) / 4 * 3;

ZEVO_EXTERN_C int kol_net_init();
ZEVO_EXTERN_C int kol_net_uninit();
// Null when an argument is missing or the synchronous login fails.
ZEVO_EXTERN_C KolNetDevice* kol_net_login(const char* ip, uint16_t port, const char* user, const char* password,
                                          int timeoutMs, const KolNetEventRecord* events,
                                          const KolNetLoginOptions* options);
ZEVO_EXTERN_C int kol_net_logout(KolNetDevice* device);
ZEVO_EXTERN_C int kol_net_cfg_get(...);
// The device's result; -1 for an unknown device; kKolNetBadArgument for a null
// buffer with a size or a size outside 0 to kKolNetMaxParamBytes.
ZEVO_EXTERN_C int kol_net_cfg_get2(KolNetDevice* device, int type, int channel, void* buffer, int bufferSize);
ZEVO_EXTERN_C int kol_net_cfg_set(KolNetDevice* device, int type, int ignored, int channel, const void* data,
                                  int length);
ZEVO_EXTERN_C int kol_net_dev_ctl(...);
ZEVO_EXTERN_C int kol_net_ptz_ctl(...);
ZEVO_EXTERN_C KolNetStream* kol_net_stream_open(KolNetDevice* device, int numberA, int numberB, int ignored,
                                                int transport, const KolNetStreamRecord* record);
ZEVO_EXTERN_C int kol_net_stream_close(KolNetStream* stream);
ZEVO_EXTERN_C KolNetStream* kol_net_rec_open4time(KolNetDevice* device, int numberA, int numberB, const char* startTime,
                                                  const char* endTime, int recordType, int enable,
                                                  const KolNetStreamRecord* record);
ZEVO_EXTERN_C KolNetStream* kol_net_rec_open4item(...);
ZEVO_EXTERN_C int kol_net_rec_close(KolNetStream* stream);
ZEVO_EXTERN_C int kol_net_rec_ctl(KolNetStream* stream, int command, void* argument);
ZEVO_EXTERN_C int kol_net_rec_query(...);
// Pushes the firmware to the device's upgrade receiver; null when the device
// names another host, the receiver cannot be reached or the transfer fails.
ZEVO_EXTERN_C KolNetUpgrade* kol_net_upg_open(KolNetDevice* device, const char* firmwarePath);
ZEVO_EXTERN_C int kol_net_upg_close(KolNetUpgrade* upgrade);
ZEVO_EXTERN_C int kol_net_upg_progress(...);

ZEVO_EXTERN_C KolNetTalk* OpenTalk(KolNetDevice* device, const KolNetAudioFormat* format, KolNetTalkCallback callback,
                                   void* user, int talkPort);
// 0 sent (or dropped before the device accepted); -1 for a null handle or a
// failed talk, and for a frame over 65,520 bytes (refused, the talk goes on).
ZEVO_EXTERN_C int SendTalkData(KolNetTalk* talk, const void* data, int length, int ignored);
ZEVO_EXTERN_C void CloseTalk(KolNetTalk* talk);
ZEVO_EXTERN_C KolNetBroadcast* StartVoiceBroadcast(const KolNetAudioFormat* format);
ZEVO_EXTERN_C int AddTalkDev(KolNetBroadcast* broadcast, KolNetDevice* device);
ZEVO_EXTERN_C int RemoveTalkDev(KolNetBroadcast* broadcast, KolNetDevice* device);
// 0 when every talk took the frame; -1 when one failed (the others still get
// it), or at once for a frame over 65,520 bytes (no talk gets it, all go on).
ZEVO_EXTERN_C int SendBroadcastData(KolNetBroadcast* broadcast, const void* data, int length, int ignored);
ZEVO_EXTERN_C void StopVoiceBroadcast(KolNetBroadcast* broadcast);

// 0, or -1 when the search port cannot be opened or the group is no group;
// kKolNetBadArgument without a group or with a port outside 0-65535 (group
// port 1-65535).
ZEVO_EXTERN_C int mb_cu_init(const char* groupAddress, int groupPort, int localPort);
ZEVO_EXTERN_C int mb_cu_uinit();
ZEVO_EXTERN_C KolNetSearch* mb_query(int msgId, const KolNetSearchRecord* record);
// 0 sent; -1 before mb_cu_init; kKolNetBadArgument for a negative length, a
// null payload with a length, or a payload longer than one search datagram
// carries (65,355 bytes).
ZEVO_EXTERN_C int mb_cfg_set(int msgId, const char* destination, const char* text1, const char* text2, int ignored,
                             int length, const void* payload, const KolNetSearchRecord* record);
ZEVO_EXTERN_C int mb_release(KolNetSearch* search);
