// The UTF-16 word count against the Windows converter, which builds its table here: the
// portable cases run again, and the wide form the edit boxes hand over is checked too.
#include "editor/word_count_utf16_test.cpp"

namespace moban {
namespace {

TEST(CountWordsUtf16, WideTextAgreesWithWideToGbk) {
    const std::wstring texts[] = {L"", L"　　第一章，开始。\r\nOK 2024！", L"a\u007Fb\u20AC1你",
                                  L"\U0001F600\xD800z\U00020087"};
    for (const std::wstring& text : texts)
        EXPECT_EQ(Show(CountWordsUtf16(std::wstring_view(text))), Show(CountWords(WideToGbk(text))));
}

} // namespace
} // namespace moban
