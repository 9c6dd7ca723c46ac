#pragma once
// A version kept as a 32-bit number whose four bytes are the four parts,
// the most significant first: 16909060 reads "V1.2.3.4".
#include <string>

class ICuConfig;

std::string VersionText(unsigned long long number);
// The version text of a key of section "culogin"; a missing key reads as 0.
std::string CuLoginVersionText(ICuConfig* config, const char* key);
