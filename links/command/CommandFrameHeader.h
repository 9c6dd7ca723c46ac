#pragma once
// The frame that carries one CMS message on the command connection: a 16-byte
// header of four big-endian 32-bit words, then exactly `length` body bytes
// (the printed document, no terminating zero). No padding, no trailer.
#include <cstdint>

struct CommandFrameHeader {
    uint32_t magic;     // "tav-"
    uint32_t sequence;  // a reply carries the sequence of its request
    uint32_t length;    // body bytes, 1 to 16 MiB
    uint32_t reserved;  // 0 when sending, ignored when receiving
};
static_assert(sizeof(CommandFrameHeader) == 16, "command frame header is 16 bytes");

constexpr uint32_t kCommandFrameMagic = 0x7461762D;  // "tav-" read as a big-endian word
constexpr int kCommandFrameHeaderSize = 16;
constexpr uint32_t kCommandFrameMaxBody = 16u * 1024u * 1024u;

// Writes the header for a body of `length` bytes into 16 bytes at `out`.
void EncodeCommandFrameHeader(uint8_t* out, uint32_t sequence, uint32_t length);
// Reads the four words of a header from 16 bytes at `in`.
CommandFrameHeader DecodeCommandFrameHeader(const uint8_t* in);
