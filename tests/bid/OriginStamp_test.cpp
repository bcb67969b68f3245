#include "bid/OriginStamp.h"

#include <gtest/gtest.h>

namespace tw::bid {
namespace {

TEST(OriginStamp, TextsFromTheDigitsOfTheRegistrationNumber) {
    struct Case {
        const char* number;
        const char* text;
        const char* stamp;
    };
    const Case cases[] = {
        {"3148112345", "[314-81-12345]", "_3148조달청112조달청345/"},
        {"314-81-12345", "[314-81-12345]", "_3148조달청112조달청345/"},
        // A short or missing number gives short parts, never a read past its end.
        {"31481", "[314-81-]", "_3148조달청1조달청/"},
        {"", "[--]", "_조달청조달청/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RegistrationText(c.number), c.text) << c.number;
        EXPECT_EQ(HiddenStamp(c.number, "조달청"), c.stamp) << c.number;
    }
    EXPECT_EQ(ClosingLine("3148112345"),
              "[314-81-12345] *** 반드시 발주기관에서 배포된 프로그램으로 내보낸 엑셀로 작성해야 "
              "합니다!!");
}

} // namespace
} // namespace tw::bid
