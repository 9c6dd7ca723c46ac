#pragma once
// Byte payloads of the device requests and events: they travel as Base64 text
// with a `length` field holding the length of that text.
#include <cstdint>
#include <string>
#include <vector>

class DeviceRequest;

// The Base64 text of `length` bytes at `data`; empty without data.
bool EncodePayload(const void* data, int length, std::string& text);
// Decodes the answer's payload: `length` characters of `text`, never more than
// the text holds. False when there is nothing to decode or the text is no Base64.
bool DecodePayload(const char* text, int32_t length, std::vector<uint8_t>& bytes);
// Adds the channel, the kind and the payload's text to a request.
void AddPayload(DeviceRequest& request, int channel, int type, const std::string& text);
