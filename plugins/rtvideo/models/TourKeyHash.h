#pragma once
// The key that names a tour entry: a hash of the channel's GU id followed at
// once by its domain id. Stored keys depend on it, so it never changes.
#include <cstdint>
#include <string>

uint32_t TourKeyHash(const std::string& text);
