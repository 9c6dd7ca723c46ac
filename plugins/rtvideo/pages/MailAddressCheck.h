#pragma once
// The e-mail page's address check: ordinary addresses pass (dots in the
// name and the domain, hyphens in the domain, "first.last@example.com",
// "a@my-domain.com"). A character no address may hold is "Zillgal"; an
// address of the wrong shape "Zillgal_fmt"; an empty one "ZNull" unless
// empty is allowed. The keys are texts of the "Zerrcode" section.
#include <string>

// The failing key, or null when the address passes.
const wchar_t* MailAddressFault(const std::string& address, bool emptyAllowed);
