#pragma once
// The version of the plug-in interface: IZClientTable (its slots, codes and
// host messages) and the C++ types that cross it (the records of
// ClientRecords.h, AlarmRecord, the caption's std::wstring). Every plug-in
// module exports
//   extern "C" uint32_t ZClientTableVersion();
// (the kit's ZevoPluginVersion), and the host calls it before anything else:
// a module of another version, or without it, is not used.
//
// Whoever changes the interface or a record raises the version and writes the
// record sizes of the new version below; ClientRecords.h holds every record
// to them, so a record changed without them fails the build.
#include <cstddef>
#include <cstdint>

constexpr uint32_t kClientTableVersion = 2;  // 2: TableNotifyAlarms

using ZClientTableVersionFn = uint32_t (*)();

// The records' sizes in this version, in bytes.
constexpr size_t kAlarmRecordSize = 396;
constexpr size_t kPuOnlineStateSize = 60;
constexpr size_t kChildDomainStateSize = 168;
constexpr size_t kNodeRemovedNoticeSize = 64;
constexpr size_t kCaptionStringSize = 32;  // std::wstring of libstdc++'s C++11 ABI
