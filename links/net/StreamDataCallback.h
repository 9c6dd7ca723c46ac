#pragma once
// What a plain byte stream hands its received data to.
class IZMulticastStream;

// Runs on a dispatcher thread, never twice at once for one stream; the data
// is valid during the call only. Each call carries one whole datagram, so a
// receiver can drop what does not parse without losing the next datagram.
using StreamDataCallback = void (*)(IZMulticastStream* stream, const char* data, int length, void* user);
