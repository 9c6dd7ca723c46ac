// The profile file (profile.ini) as the client reads it at start, then one
// setting written back over whatever the file held.
#include <cstdint>

#include "FuzzInputFile.h"
#include "platform/ProfileFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ProfileFile profile(WriteFuzzInputFile("profile.ini", data, size));
    profile.GetString("CU_LOGIN", "LOGIN_USER");
    profile.GetString("CU_LOGIN", "LOGIN_SERVER", "127.0.0.1");
    profile.GetInt("CU_LOGIN", "LOGIN_PORT", 9000);
    profile.SetString("CU_LOGIN", "LOGIN_USER", "admin");
    profile.DeleteKey("CU_LOGIN", "LOGIN_PORT");
    return 0;
}
