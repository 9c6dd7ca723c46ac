#pragma once
// Results of the device-access library: 0 for success, a negative code of its
// own range for a failure. Some requests also return the CMS resultCode of a
// refused answer or the command channel's own code unchanged.
#include <cstdint>

constexpr int32_t ZDEV_OK = 0;
constexpr int32_t ZDEV_ERR_ARGUMENT = -8001;     // a required argument is missing or invalid
constexpr int32_t ZDEV_ERR_NO_ANSWER = -8002;    // the channel's request failed or timed out
constexpr int32_t ZDEV_ERR_STREAM_OPEN = -8003;  // a network stream could not be opened
constexpr int32_t ZDEV_ERR_RECORD_OPEN = -8004;  // a recorded stream could not be opened
constexpr int32_t ZDEV_ERR_MEDIA_URL_NO_ANSWER = -8007;
constexpr int32_t ZDEV_ERR_REFUSED = -8030;  // the device refused the control or the parameters
constexpr int32_t ZDEV_ERR_MEDIA_URL_NO_MESSAGE = -8031;
constexpr int32_t ZDEV_ERR_STORE_LOG_NO_ANSWER = -8051;
constexpr int32_t ZDEV_ERR_LOGIN = -8052;  // the login was refused or not answered
constexpr int32_t ZDEV_ERR_UPGRADE = -8053;
constexpr int32_t ZDEV_ERR_NO_CHANNEL = -8054;  // the object has no channel or no parser
constexpr int32_t ZDEV_ERR_ENCODE = -8055;
constexpr int32_t ZDEV_ERR_TRANSPARENT = -8056;
constexpr int32_t ZDEV_ERR_STREAM_CONTROL = -8061;
constexpr int32_t ZDEV_ERR_MAP_LOCATION = -8065;  // the map location answer was refused or incomplete

// The command channel's code for an answer that lacks a part the reader needs.
constexpr int32_t ZDEV_ERR_ANSWER_INCOMPLETE = -1004;
