// The capability cache keeps the first record of a key.
#include <gtest/gtest.h>

#include "device/config/DeviceAbilityCache.h"

TEST(DeviceAbilityCacheTest, EntriesAreAddedOnlyAndClearedWhole) {
    DeviceAbilityCache cache;
    DeviceAbilityRecord first{};
    first.bytes[74] = 4;
    DeviceAbilityRecord second{};
    second.bytes[74] = 9;
    const std::string key = DeviceAbilityCache::KeyOf("PU00000000000001", "1000");
    EXPECT_EQ(key, "PU000000000000011000");
    EXPECT_FALSE(cache.Find(key, nullptr));
    cache.Add(key, first);
    cache.Add(key, second);
    DeviceAbilityRecord out{};
    ASSERT_TRUE(cache.Find(key, &out));
    EXPECT_EQ(out.bytes[74], 4);
    EXPECT_TRUE(cache.Find(key, nullptr));
    cache.Add(DeviceAbilityCache::KeyOf("PU00000000000001", "2000"), second);
    EXPECT_EQ(cache.Size(), 2u);
    cache.Clear();
    EXPECT_FALSE(cache.Find(key, &out));
}
