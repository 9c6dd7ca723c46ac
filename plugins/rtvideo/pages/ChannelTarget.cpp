#include <string>

#include "plugins/rtvideo/pages/ChannelTarget.h"

namespace {
// A text field of the channel record, read only up to its width.
template <size_t N>
std::string BoundedText(const char (&field)[N]) {
    size_t length = 0;
    while (length < N && field[length]) ++length;
    return std::string(field, length);
}
}  // namespace

PageTarget ChannelTarget(const ZPlayChannelInfo& channel) {
    return PageTarget{BoundedText(channel.channelId), BoundedText(channel.domainId), BoundedText(channel.domainRoute)};
}
