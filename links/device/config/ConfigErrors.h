/*
 * Gives callers a negative code that names the operation that failed. In the video table the codes
 * serve as a row's refused value, and in some Set rows as noAnswer too, so one code can also mean
 * that no answer came. The values are distinct across all four groups but neither contiguous nor
 * in order, so check every group before adding a number. Callers compare against them, so existing
 * values have to stay as they are.
 */
#pragma once
// Refusal codes of the configuration interfaces: each operation that reads or
// writes parameters has its own.
#include <cstdint>

// Device parameters.
constexpr int32_t ZDEV_ERR_DEVICE_INFO = -8005;
constexpr int32_t ZDEV_ERR_GET_PLATFORM = -8006;
constexpr int32_t ZDEV_ERR_SET_PLATFORM = -8007;
constexpr int32_t ZDEV_ERR_FORMAT_DISK = -8032;
constexpr int32_t ZDEV_ERR_FORMAT_PROGRESS = -8033;
constexpr int32_t ZDEV_ERR_GET_NETWORK = -8034;
constexpr int32_t ZDEV_ERR_SET_NETWORK = -8035;
constexpr int32_t ZDEV_ERR_GET_TIME = -8036;
constexpr int32_t ZDEV_ERR_SET_TIME = -8037;
constexpr int32_t ZDEV_ERR_GET_NTP = -8038;
constexpr int32_t ZDEV_ERR_SET_NTP = -8039;
constexpr int32_t ZDEV_ERR_GET_SERIAL = -8040;
constexpr int32_t ZDEV_ERR_SET_SERIAL = -8041;
constexpr int32_t ZDEV_ERR_GET_FTP = -8042;
constexpr int32_t ZDEV_ERR_SET_FTP = -8043;
constexpr int32_t ZDEV_ERR_GET_SMTP = -8044;
constexpr int32_t ZDEV_ERR_SET_SMTP = -8045;
constexpr int32_t ZDEV_ERR_GET_UPNP = -8046;
constexpr int32_t ZDEV_ERR_SET_UPNP = -8047;
constexpr int32_t ZDEV_ERR_GET_PPPOE = -8048;
constexpr int32_t ZDEV_ERR_SET_PPPOE = -8049;
constexpr int32_t ZDEV_ERR_DISK_INFO = -8050;
constexpr int32_t ZDEV_ERR_CONTROL_DEVICE = -8061;
constexpr int32_t ZDEV_ERR_GET_DDNS = -8063;
constexpr int32_t ZDEV_ERR_SET_DDNS = -8064;
constexpr int32_t ZDEV_ERR_P2P_ID_EMPTY = -8077;

// Video parameters.
constexpr int32_t ZDEV_ERR_GET_ENCODE = -8008;
// Returned by SetEncodeParameter both when the request fails and when the device refuses.
constexpr int32_t ZDEV_ERR_SET_ENCODE = -8009;
constexpr int32_t ZDEV_ERR_GET_DISPLAY = -8010;
constexpr int32_t ZDEV_ERR_SET_DISPLAY = -8011;  // also SetOSDParameter
constexpr int32_t ZDEV_ERR_GET_OSD = -8012;
constexpr int32_t ZDEV_ERR_GET_MOTION = -8021;
constexpr int32_t ZDEV_ERR_SET_MOTION = -8022;
constexpr int32_t ZDEV_ERR_GET_HIDE = -8023;
constexpr int32_t ZDEV_ERR_SET_HIDE = -8024;
constexpr int32_t ZDEV_ERR_GET_RECORD = -8025;
constexpr int32_t ZDEV_ERR_SET_RECORD = -8026;
constexpr int32_t ZDEV_ERR_GET_VIDEO_LOST = -8027;
constexpr int32_t ZDEV_ERR_SET_VIDEO_LOST = -8028;
// Also covers an answer with resultCode 0 that lacks a required field.
constexpr int32_t ZDEV_ERR_GET_RESOLUTION = -8072;
// Means a failed send or a missing message; a refusal by the device returns its own resultCode
// instead.
constexpr int32_t ZDEV_ERR_SET_RESOLUTION = -8073;
// Covers a non-zero resultCode and content that fails the IR-cut check.
constexpr int32_t ZDEV_ERR_GET_IRCUT = -8074;
// Used when the answer has no message; a failed send gives ZDEV_ERR_NO_ANSWER.
constexpr int32_t ZDEV_ERR_SET_IRCUT = -8075;

// Alarm configuration.
constexpr int32_t ZDEV_ERR_GET_IO_ALARM = -8017;
constexpr int32_t ZDEV_ERR_SET_IO_ALARM = -8018;
constexpr int32_t ZDEV_ERR_GET_JOINT = -8019;
constexpr int32_t ZDEV_ERR_SET_JOINT = -8020;
constexpr int32_t ZDEV_ERR_GET_HIDE_ALARM = -8029;
constexpr int32_t ZDEV_ERR_SET_HIDE_ALARM = -8030;
constexpr int32_t ZDEV_ERR_GET_ALARM = -8057;
constexpr int32_t ZDEV_ERR_ALARM_STATE = -8058;
constexpr int32_t ZDEV_ERR_DEAL_ALARM = -8059;
constexpr int32_t ZDEV_ERR_ALARM_LINK_IO = -8076;

// PTZ configuration.
constexpr int32_t ZDEV_ERR_GET_PTZ = -8014;
constexpr int32_t ZDEV_ERR_SET_PTZ = -8015;
constexpr int32_t ZDEV_ERR_PRESET_LIST = -8066;
constexpr int32_t ZDEV_ERR_SET_PRESET_CRUISE = -8067;
constexpr int32_t ZDEV_ERR_CRUISE_LIST = -8068;
constexpr int32_t ZDEV_ERR_GOBACK_3D = -8070;
constexpr int32_t ZDEV_ERR_CRUISE_CAPABILITY = -8071;
