#pragma once
// The frame header is shared by every subsystem that passes frames on.
#include "common/ZFrameHeader.h"
