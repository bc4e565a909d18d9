#pragma once
// Deflate that codes every byte as a literal with Huffman codes made for the data (one
// dynamic block, no matches): what zlib's Z_HUFFMAN_ONLY makes, at several times its speed.
// Text of one script compresses this way to about two thirds with no search for repeats,
// which is what costs deflate its time.
#include <string>
#include <string_view>

namespace moban {

// Appends the raw deflate data (no zlib or gzip wrapper) of bytes to out.
void AppendHuffmanDeflate(std::string_view bytes, std::string& out);

} // namespace moban
