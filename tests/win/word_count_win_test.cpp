// The word count's vector forms as the Windows compiler builds them, run again here: its
// stack is aligned for 16-byte vectors only, and the AVX2 form keeps 32-byte ones.
#include "editor/word_count_test.cpp"
