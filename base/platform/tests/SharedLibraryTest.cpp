/*
 * Loads the small probe library, calls its function and moves the handle, after checking that a
 * relative path and a missing file both fail with an error text.
 */
#include "platform/SharedLibrary.h"

#include <gtest/gtest.h>

TEST(SharedLibrary, LoadsByAbsolutePathOnly) {
    SharedLibrary library;
    EXPECT_FALSE(library.Open("PlatformProbe.so"));
    // The wording shows that the path was refused for its form, not because loading failed.
    EXPECT_NE(library.LastError().find("absolute"), std::string::npos);
    EXPECT_FALSE(library.Open(std::string(ZEVO_PLATFORM_PROBE_DIR) + "/Missing.so"));
    EXPECT_FALSE(library.IsOpen());
    EXPECT_FALSE(library.LastError().empty());

    ASSERT_TRUE(library.Open(std::string(ZEVO_PLATFORM_PROBE_DIR) + "/PlatformProbe.so")) << library.LastError();
    auto answer = library.Get<int (*)()>("ProbeAnswer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(library.Symbol("NoSuchSymbol"), nullptr);

    // Ownership passes to the new object; the old one reports closed and lookups go on through the
    // new one.
    SharedLibrary moved = std::move(library);
    EXPECT_FALSE(library.IsOpen());
    EXPECT_TRUE(moved.IsOpen());
    EXPECT_EQ(moved.Get<int (*)()>("ProbeAnswer")(), 42);
}
