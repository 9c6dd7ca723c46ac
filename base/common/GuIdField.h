#pragma once
// Pieces of a channel (GU) id "<16-char device id>-<type code>-<level>-<nn>".
#include <string>

enum GuIdFieldKind {
    kGuIdPrefix = 0,       // the first 3 characters
    kGuIdDeviceType = 1,   // 3 characters from position 4
    kGuIdDeviceId = 2,     // the first 16 characters (PU id)
    kGuIdStreamBase = 3,   // the first 19 characters
    kGuIdStreamLevel = 4,  // the character at position 20
    kGuIdChannelNo = 5,    // the last 2 characters
    kGuIdTypeCode = 6,     // 2 characters from position 17 (AV, AI or AO)
};

// The piece `field` of `guId`; a start past the end gives "", an empty id stays
// empty, an unknown field gives "".
std::string GetGuIdField(const std::string& guId, int field);
