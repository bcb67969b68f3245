// The amount in words and the texts of the cover sheets.
#include "base/AmountInWords.h"
#include "reports/cover/CoverSheets.h"

#include <gtest/gtest.h>

namespace tw::reports::cover {
namespace {

TEST(AmountInWords, ReadsEveryPlaceWithItsDigit) {
    const struct {
        const char* digits;
        const char* words;
    } cases[] = {
        {"1234567890", "일십이억삼천사백오십육만칠천팔백구십"},
        {"10000", "일만"},
        {"100000000", "일억"},
        {"2005", "이천오"},
        {"0", ""},
        {"", ""},
        {"1", "일"},
        {"10", "일십"},
        {"1000", "일천"},
        {"1001", "일천일"},
        {"110000", "일십일만"},
        {"100010000", "일억일만"},
        // a group of zeros in the middle reads as nothing, its neighbours keep their names
        {"300000000500", "삼천억오백"},
        {"1000000000001", "일조일"},
        {"0000", ""},
        {"00012", "일십이"},
        // six groups: the sixth is 해; a 25th digit from the right is dropped
        {"123456789012345678901234", "일천이백삼십사해오천육백칠십팔경구천일십이조삼천사백오십육억"
                                     "칠천팔백구십만일천이백삼십사"},
        {"9123456789012345678901234", "일천이백삼십사해오천육백칠십팔경구천일십이조삼천사백오십육억"
                                      "칠천팔백구십만일천이백삼십사"},
        {"100000000000000000000000", "일천해"},
        {"999999999999999", "구백구십구조구천구백구십구억구천구백구십구만구천구백구십구"},
        {" 5000 ", "오천"},
    };
    for (const auto& c : cases) EXPECT_EQ(AmountInWords(c.digits), c.words) << c.digits;
}

TEST(CoverAmounts, RoundTotalsOnBothSides) {
    const struct {
        const char* total;
        const char* figures;
        const char* words;
    } cases[] = {
        {"1234567890", "(￦ 1,234,567,890)", "일십이억삼천사백오십육만칠천팔백구십원정"},
        {"0", "(￦ 0)", "원정"},
        {"", "(￦ 0)", "원정"},
        {"-5000", "(￦ -5,000)", "마이너스 오천원정"},
        {"1234.5", "(￦ 1,235)", "일천이백삼십오원정"},
        // a fraction on the negative side is rounded as on the positive one
        {"-1234.5", "(￦ -1,235)", "마이너스 일천이백삼십오원정"},
        {"-0.4", "(￦ 0)", "원정"},
        {"999999999999999", "(￦ 999,999,999,999,999)",
         "구백구십구조구천구백구십구억구천구백구십구만구천구백구십구원정"},
        {"abc", "(￦ 0)", "원정"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AmountFigures(c.total), c.figures) << c.total;
        EXPECT_EQ(AmountWords(c.total), c.words) << c.total;
    }
}

TEST(CoverWorkName, SplitsAtTheByteLimitsWithoutCuttingACharacter) {
    const std::string ascii49(49, 'a');
    EXPECT_EQ(WorkNameLines(ascii49), ascii49);
    const std::string ascii60(60, 'b');
    EXPECT_EQ(WorkNameLines(ascii60), std::string(51, 'b') + "\n" + std::string(9, 'b'));
    // 50 single bytes and then a Korean character: it would take bytes 51 and 52
    const std::string before = std::string(50, 'c');
    EXPECT_EQ(WorkNameLines(before + "공사명"), before + "\n공사명");
    // 25 Korean characters are 50 bytes: longer than 49, the line keeps all 25
    std::string korean;
    for (int i = 0; i < 30; ++i) korean += "가";
    std::string first;
    for (int i = 0; i < 25; ++i) first += "가";
    EXPECT_EQ(WorkNameLines(korean), first + "\n" + "가가가가가");
    std::string k24;
    for (int i = 0; i < 24; ++i) k24 += "가";
    EXPECT_EQ(WorkNameLines(k24 + "a"), k24 + "a"); // 49 bytes: one line
}

} // namespace
} // namespace tw::reports::cover
