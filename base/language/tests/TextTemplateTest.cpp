// The one rule set of the language-file templates.
#include <gtest/gtest.h>

#include "language/TextTemplate.h"

TEST(TextTemplate, PlaceholdersTakeTheirOwnKindOfValueAndNothingElse) {
    const struct {
        const wchar_t* text;
        const wchar_t* filled;
    } cases[] = {
        {L"%s[%s]%s", L"dev[cam]%s"},  // values run out: the placeholder stays
        {L"CPU: %d%%  Memory: %d MB / %d MB", L"CPU: 7%  Memory: 3000 MB / %d MB"},
        {L"%d and %s and %d", L"7 and dev and 3000"},
        {L"100%% %3d %-05i %+u", L"100% 7 3000 %+u"},  // flags and widths are read past, not used
        {L"%n %x %p %", L"%n %x %p %"},                // anything else stays as written
        {L"trailing %", L"trailing %"},
        {L"no placeholder", L"no placeholder"},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(FillTemplate(c.text, {L"dev", L"cam"}, {7, 3000}), c.filled) << c.text;
    EXPECT_EQ(FillTemplate(L"%s-%s", {L"a"}, {}), L"a-%s");
    EXPECT_EQ(FillTemplate(L"%d", {}, {-8003}), L"-8003");
}

TEST(TextTemplate, Utf8TextsKeepTheirCharacters) {
    EXPECT_EQ(FillTemplate("重连第%d次 %s", {"设备"}, {2}), "重连第2次 设备");
    EXPECT_EQ(FillTemplate("Error (%d)", {}, {-8003}), "Error (-8003)");
}
