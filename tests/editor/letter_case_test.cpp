/*
 * Checks that ConvertLetters, with the direction taken from a list entry index, changes only the
 * ASCII letters A to Z and a to z.
 */
#include "editor/letter_case.h"

#include <gtest/gtest.h>

#include <string>

namespace moban {
namespace {

TEST(LetterCase, OnlyLatinLettersChangeAndOnlyInTheChosenDirection) {
    // The text puts @, [, ` and { right beside the ASCII letter ranges, and adds full-width,
    // accented and Greek letters and a hanzi; none of these may change.
    const std::wstring text = L"Hello World@[`{ 8Zz \uFF21\uFF42 \u00C9\u00E9 \u0391\u03B1 \u58A8";
    const struct {
        int entry;
        std::wstring expected;
    } cases[] = {
        {0, text},
        {1, L"hello world@[`{ 8zz \uFF21\uFF42 \u00C9\u00E9 \u0391\u03B1 \u58A8"},
        {2, L"HELLO WORLD@[`{ 8ZZ \uFF21\uFF42 \u00C9\u00E9 \u0391\u03B1 \u58A8"},
        {3, text}, // a stored index past the list converts nothing
        {-1, text},
    };
    for (const auto& c : cases) {
        std::wstring converted = text;
        ConvertLetters(converted, LetterCaseFromEntry(c.entry));
        EXPECT_EQ(converted, c.expected) << c.entry;
    }
}

} // namespace
} // namespace moban
