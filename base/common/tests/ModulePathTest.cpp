/*
 * Checks that the path helpers answer for the module they are linked into: the program's folder
 * when the test calls them, the library's when a probe loaded with dlopen does.
 */
#include "common/ModulePath.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

TEST(ModulePath, ExeFolderEndsWithSlash) {
    std::string folder = GetExeDirectory();
    // The last part of ZEVO_BIN_DIR is replaced, so /a/bin would give /a/tests/.
    EXPECT_EQ(folder, std::string(ZEVO_BIN_DIR).substr(0, std::string(ZEVO_BIN_DIR).rfind('/')) + "/tests/");
    EXPECT_EQ(GetModuleDirectory(), folder);  // linked into the program itself
}

TEST(ModulePath, LibraryCopyReportsItsOwnFolder) {
    std::string probe = std::string(ZEVO_PROBE_DIR) + "/ModulePathProbe.so";
    void* handle = dlopen(probe.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    using Query = const char* (*)();
    auto folder = reinterpret_cast<Query>(dlsym(handle, "ProbeModuleDirectory"));
    auto path = reinterpret_cast<Query>(dlsym(handle, "ProbeModulePath"));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(std::string(folder()), std::string(ZEVO_PROBE_DIR) + "/");
    EXPECT_EQ(std::string(path()), probe);
    // The address decides, not the caller: the program asks here and still gets the library's
    // path.
    EXPECT_EQ(GetModulePathOf(reinterpret_cast<const void*>(folder)), probe);
    // Its log is named after the library and kept in the program's folder.
    auto logPath = reinterpret_cast<Query>(dlsym(handle, "ProbeLogPath"));
    ASSERT_NE(logPath, nullptr);
    EXPECT_EQ(std::string(logPath()), GetExeDirectory() + "log/ModulePathProbe.log");
    dlclose(handle);
}
