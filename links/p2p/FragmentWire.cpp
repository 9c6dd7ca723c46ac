/*
 * Writes and reads the two datagrams of the fragment carrier, a fragment and the status that
 * answers it. FragmentCount and FragmentPayload derive the layout of a message from its total
 * length alone, so ParseFragment can recompute it and refuse a header or payload size that
 * disagrees. The parsers fill their output struct before the last checks, so its values count only
 * when they return true.
 */
#include "p2p/FragmentWire.h"

#include "p2p/ByteOrder.h"
#include "p2p/ServerWire.h"
#include "p2p/Tea.h"

#include <cstring>

namespace p2p {

uint8_t FragmentCount(uint32_t total) {
    // Checked before the rounding up below: 1301 bytes give 2600 / 1300 = 2 fragments, and 10400
    // give 8, so the result fits its byte.
    if (total == 0 || total > kFragmentMessageMax) return 0;
    return static_cast<uint8_t>((total + kFragmentPayloadMax - 1) / kFragmentPayloadMax);
}

size_t FragmentPayload(uint32_t total, uint8_t index) {
    size_t start = static_cast<size_t>(index) * kFragmentPayloadMax;
    // Keeps the subtraction from wrapping. Of 3000 bytes, fragments 0 and 1 carry 1300, fragment 2
    // carries 400 and fragment 3 none.
    if (start >= total) return 0;
    size_t rest = total - start;
    return rest < kFragmentPayloadMax ? rest : kFragmentPayloadMax;
}

size_t BuildFragment(uint8_t* out, const FragmentHeader& header, const uint8_t* payload, size_t length) {
    PutLe16(out, kServerMagic);
    PutLe16(out + 2, kFragment);
    PutLe16(out + 4, header.number);
    out[6] = header.count;
    out[7] = header.index;
    PutLe16(out + 8, header.channel);
    PutLe16(out + 10, header.subChannel);
    out[12] = header.confirmed;
    out[13] = header.attempt;
    out[14] = 0;  // never ciphered: a key sent with the message protects nothing
    out[15] = 0;
    PutLe32(out + 16, header.total);
    if (length > kFragmentPayloadMax) length = kFragmentPayloadMax;
    if (length > 0) std::memcpy(out + kFragmentHeaderBytes, payload, length);
    return kFragmentHeaderBytes + length;
}

bool ParseFragment(uint8_t* data, size_t length, FragmentHeader& header, const uint8_t** payload,
                   size_t* payloadLength) {
    if (length < kFragmentHeaderBytes || ServerTypeOf(data, length) != kFragment) return false;
    header.number = GetLe16(data + 4);
    header.count = data[6];
    header.index = data[7];
    header.channel = GetLe16(data + 8);
    header.subChannel = GetLe16(data + 10);
    header.confirmed = data[12];
    header.attempt = data[13];
    header.ciphered = data[14];
    header.total = GetLe32(data + 16);
    // An index equal to the count passes here because it marks a status request, which must then
    // come without payload.
    if (header.count == 0 || header.count != FragmentCount(header.total) || header.index > header.count) return false;
    size_t size = length - kFragmentHeaderBytes;
    bool statusRequest = header.index == header.count;
    if (statusRequest ? size != 0 : size != FragmentPayload(header.total, header.index)) return false;
    if (header.ciphered == 1 && size >= 8) {
        uint8_t key[16];
        std::memcpy(key, data, sizeof(key));
        key[13] = 0;  // enciphered before the attempt byte counted sends
        // Only whole 8-byte blocks are deciphered; of 1300 bytes the first 1296 change and the
        // last 4 stay as they came.
        TeaDecipher(data + kFragmentHeaderBytes, size / 8 * 8, key);
    }
    *payload = data + kFragmentHeaderBytes;
    *payloadLength = size;
    return true;
}

size_t BuildFragmentStatus(uint8_t* out, const FragmentStatus& status) {
    PutLe16(out, kServerMagic);
    PutLe16(out + 2, kFragmentStatus);
    PutLe16(out + 4, status.number);
    out[6] = status.count;
    out[7] = status.attempt;
    out[8] = status.bitmap;
    out[9] = 0;
    return kFragmentStatusBytes;
}

bool ParseFragmentStatus(const uint8_t* data, size_t length, FragmentStatus& status) {
    if (length < kFragmentStatusBytes || ServerTypeOf(data, length) != kFragmentStatus) return false;
    status.number = GetLe16(data + 4);
    status.count = data[6];
    status.attempt = data[7];
    status.bitmap = data[8];
    // The bitmap has one bit per fragment, so a count above 8 could not be described by it.
    return status.count >= 1 && status.count <= kFragmentsMax;
}

}  // namespace p2p
