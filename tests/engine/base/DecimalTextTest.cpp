/*
 * Pins how floating-point numbers are turned into text and read back. Tables fix the exact output
 * of the shortest and the fixed-decimals forms and the set of texts the parser takes or refuses. A
 * run over pseudo-random doubles ties the two directions together: what the shortest form writes,
 * the parser must read back as the same value.
 */
#include "engine/base/DecimalText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "engine/base/Random.h"

namespace {

using engine::DecimalText;

TEST(DecimalText, ShortestDoubleTakesTheShorterNotation) {
    // The notation with fewer characters wins: 1e15 takes 5 against 16 written out, and 0.0001
    // takes 6 against 5 for 1e-04. Exponents carry a sign and at least two digits.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {1, "1"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {1.0 / 3, "0.3333333333333333"},
        {1200, "1200"},
        {123456789012, "123456789012"},
        {1e15, "1e+15"},
        {1e20, "1e+20"},
        {1.5e-7, "1.5e-07"},
        {0.001, "0.001"},  // a tie between the notations goes to the plain one
        {0.0001, "1e-04"},
        // Longer than its digits: the exact whole number, which is the closest text.
        {123456789012345678.0, "123456789012345680"},
        {DBL_MAX, "1.7976931348623157e+308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto& c : cases) {
        // Comparing text instead of values tells -0 from 0 and makes NaN checkable, as NaN equals
        // nothing, itself included.
        EXPECT_EQ(DecimalText::shortest(c.value), c.text) << c.text;
    }
}

TEST(DecimalText, ShortestFloatUsesAFloatsDigits) {
    const struct {
        // Has to be a float: widened to double, 0.1f would need 0.10000000149011612 to be told
        // from its neighbours. Floats near 123456789 are 8 apart, hence the 123456792 below.
        float value;
        const char* text;
    } cases[] = {
        {60.0f, "60"},
        {0.1f, "0.1"},
        {59.88024f, "59.88024"},
        {1.0f / 3, "0.33333334"},
        {16777216.0f, "16777216"},
        {123456789.0f, "123456792"},
        {1e10f, "1e+10"},
        {-0.5f, "-0.5"},
        {FLT_MAX, "3.4028235e+38"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecimalText::shortest(c.value), c.text) << c.text;
    }
}

TEST(DecimalText, ShortestTextsReadBackAsTheSameNumber) {
    // The fixed seed makes a failing value come up again on the next run.
    engine::Random random(7);
    for (int i = 0; i < 2000; ++i) {
        // Every bit pattern of a finite double is as likely, so all magnitudes are met.
        const uint64_t bits = (static_cast<uint64_t>(random.range(0, 1 << 30)) << 34) ^
                              static_cast<uint64_t>(random.range(0, 1 << 30));
        double value = 0;
        static_assert(sizeof value == sizeof bits);
        // Copying the bytes is the defined way to view the bits as a double; the assertion above
        // keeps the copy within both variables.
        std::memcpy(&value, &bits, sizeof value);
        // An exponent of all ones means infinity or NaN, about one draw in 2048. NaN would fail
        // the equality check below even if read back correctly.
        if (!std::isfinite(value)) {
            continue;
        }
        const std::string text = DecimalText::shortest(value);
        const std::optional<double> back = DecimalText::parse(text);
        // Stops the test here, because the next line dereferences the result.
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_EQ(*back, value) << text;
    }
}

TEST(DecimalText, FixedRoundsTheExactValue) {
    // Exact ties go to the even digit: 2.5 gives 2, 3.5 gives 4 and 0.125 gives 0.12. A negative
    // value rounded to zero keeps its sign, large values are written out without an exponent, and
    // missing decimals are filled with zeros.
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {2.5, 0, "2"},      {3.5, 0, "4"},     {0.125, 2, "0.12"},
        {1.005, 2, "1.00"},  // the double is a little below 1.005
        {-0.4, 0, "-0"},    {59.5, 1, "59.5"}, {1e20, 0, "100000000000000000000"},
        {1024, 0, "1024"},  {7, 3, "7.000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecimalText::fixed(c.value, c.decimals), c.text) << c.text;
    }
}

TEST(DecimalText, ParseReadsTheWholeTextOrNothing) {
    const struct {
        const char* text;
        // Empty means refused, which differs from a zero: 1e-999 must not quietly become 0, nor
        // 1e999 infinity.
        std::optional<double> value;
    } cases[] = {
        {"0", 0.0},
        {"1.5", 1.5},
        {"-2", -2.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e3", 1000.0},
        {"2.5E-1", 0.25},
        {"1e+2", 100.0},
        {"", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1e", std::nullopt},
        {"e5", std::nullopt},
        {"0x10", std::nullopt},
        {"1,5", std::nullopt},
        {"1e999", std::nullopt},
        {"1e-999", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecimalText::parse(c.text), c.value) << '"' << c.text << '"';
    }
    // Infinity is accepted when spelled as a word, in capitals or small letters, although a number
    // too large for a double is refused.
    EXPECT_EQ(DecimalText::parse("INF"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(DecimalText::parse("-infinity"), -std::numeric_limits<double>::infinity());
    // NaN does not equal itself, so it cannot go through the table's comparison.
    EXPECT_TRUE(std::isnan(*DecimalText::parse("nan")));
}

}  // namespace
