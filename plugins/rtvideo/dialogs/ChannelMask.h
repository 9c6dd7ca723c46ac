#pragma once
// The channel mask text of the alarm linkage: the decimal text of a signed
// 32-bit mask whose bit i stands for channel (or output) i + 1. Bit 31 makes
// the text negative; a text without a number is the empty mask.
#include <cstdint>
#include <string>

uint32_t MaskFromText(const char* text);
std::string MaskText(uint32_t mask);
// Bit i of the mask, i taken modulo 32 (a 33rd item shares the first's bit).
bool MaskHas(uint32_t mask, int item);

constexpr int kMaskItems = 32;
