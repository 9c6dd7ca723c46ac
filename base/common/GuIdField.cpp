/*
 * Cuts pieces at fixed positions out of an id; Piece checks the start, because substr throws when
 * it lies past the end.
 */
#include "common/GuIdField.h"

namespace {

std::string Piece(const std::string& text, size_t start, size_t count) {
    if (start >= text.size()) return {};
    return text.substr(start, count);
}

}  // namespace

std::string GetGuIdField(const std::string& guId, int field) {
    if (guId.empty()) return guId;
    switch (field) {
    case kGuIdPrefix:
        return Piece(guId, 0, 3);
    case kGuIdDeviceType:
        return Piece(guId, 4, 3);
    case kGuIdDeviceId:
        return Piece(guId, 0, 16);
    case kGuIdStreamBase:
        return Piece(guId, 0, 19);
    case kGuIdStreamLevel:
        return Piece(guId, 20, 1);
    case kGuIdChannelNo:
        // A shorter id is returned whole: for one character, size() - 2 would wrap.
        return guId.size() <= 2 ? guId : guId.substr(guId.size() - 2);
    case kGuIdTypeCode:
        return Piece(guId, 17, 2);
    default:
        return {};
    }
}
