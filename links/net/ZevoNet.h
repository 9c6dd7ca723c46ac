#pragma once
// ZevoNet: the socket transport. Socket streams move bytes between a socket
// and two rings; higher streams (the command framing, the data streams) move
// bytes between their own buffers and those rings. One dispatcher per process
// drives every registered stream through its steps on three thread pools.
#include "common/ZevoExport.h"
#include "net/IZevoDispatchStream.h"
#include "net/IZevoNet.h"
#include "net/IZevoSocket.h"
#include "net/IZevoStream.h"

// The process-wide transport factory; every call adds a reference.
ZEVO_EXTERN_C IZevoNet* ZCreateCUNet();
