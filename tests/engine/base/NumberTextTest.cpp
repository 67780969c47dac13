#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/base/NumberText.h"

namespace {

using engine::NumberText;

// Every text that some reader of numbers takes and a person does not mean as a number is
// refused by both readers alike.
TEST(NumberText, OnlyPlainDecimalDigitsAreNumbers) {
    const struct {
        std::string text;
        std::optional<uint64_t> whole;
        std::optional<double> decimal;
    } cases[] = {
        {"0", 0, 0.0},
        {"2", 2, 2.0},
        {"007", 7, 7.0},
        {"18446744073709551615", UINT64_MAX, 18446744073709551615.0},
        {"0.5", std::nullopt, 0.5},
        {"12.250", std::nullopt, 12.25},
        {"0.0000", std::nullopt, 0.0},
        {"18446744073709551616", std::nullopt, 18446744073709551616.0},  // 2^64
        {"", std::nullopt, std::nullopt},
        {"0x2", std::nullopt, std::nullopt},
        {"0X1p3", std::nullopt, std::nullopt},
        {" 2", std::nullopt, std::nullopt},
        {"2 ", std::nullopt, std::nullopt},
        {"\t2", std::nullopt, std::nullopt},
        {"2\n", std::nullopt, std::nullopt},
        {"+2", std::nullopt, std::nullopt},
        {"-2", std::nullopt, std::nullopt},
        {"-0", std::nullopt, std::nullopt},
        {"1e3", std::nullopt, std::nullopt},
        {"1e-320", std::nullopt, std::nullopt},
        {"1E5", std::nullopt, std::nullopt},
        {".5", std::nullopt, std::nullopt},
        {"5.", std::nullopt, std::nullopt},
        {"1.2.3", std::nullopt, std::nullopt},
        {"1,5", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"infinity", std::nullopt, std::nullopt},
        {"2s", std::nullopt, std::nullopt},
        {std::string("2\0", 2), std::nullopt, std::nullopt},
        {"\xd9\xa2", std::nullopt, std::nullopt},  // an Arabic-Indic digit two
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberText::whole(c.text), c.whole) << '"' << c.text << '"';
        EXPECT_EQ(NumberText::decimal(c.text), c.decimal) << '"' << c.text << '"';
    }
}

// Written in plain digits, a value can still be one that a double cannot hold: more than
// about 1.8e308 becomes infinity, and a non-zero value below about 2.2e-308 is a subnormal.
TEST(NumberText, DecimalsBeyondWhatADoubleHoldsAreRefused) {
    const std::string huge = "1" + std::string(309, '0');
    const std::string largest = "1" + std::string(308, '0');
    const std::string subnormal = "0." + std::string(319, '0') + "1";  // 1e-320
    const std::string tiniest = "0." + std::string(306, '0') + "3";    // 3e-307
    EXPECT_EQ(NumberText::decimal(huge), std::nullopt);
    EXPECT_EQ(NumberText::decimal(largest), 1e308);
    EXPECT_EQ(NumberText::decimal(subnormal), std::nullopt);
    EXPECT_EQ(NumberText::decimal(tiniest), 3e-307);
    EXPECT_EQ(NumberText::decimal("0." + std::string(400, '0')), 0.0);
}

}  // namespace
