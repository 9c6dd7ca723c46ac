#pragma once
// The two plain byte streams on the transport: a multicast datagram stream
// (the device search sends its packets to a group and receives the answers
// through it) and a TCP data stream (the device API pushes data to a device
// through it). Both queue whole buffers for sending; the multicast stream
// hands what it receives to a data callback.
#include "common/ZevoExport.h"
#include "net/IZMulticastStream.h"
#include "net/IZNetStream.h"

// Both start with one reference, closed.
ZEVO_EXTERN_C IZMulticastStream* ZevoCreateMulticastStream();
ZEVO_EXTERN_C IZNetStream* ZevoCreateStream();
