/*
 * Times CardCodec::Encode on a 3 KiB GBK card and Decode on that card's encoded value; throughput
 * counts input bytes for encoding and encoded bytes for decoding.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "cards/card_codec.h"

namespace {

// A card near the largest size one key holds: GBK text with line breaks.
std::string SampleCard(std::size_t bytes) {
    static const std::string kLine = "\xD5\xC5\xC8\xFD\xA3\xAC\xC4\xD0\xA3\xAC\xB6\xFE\xCA\xAE\xCB\xEA abc 123\r\n";
    std::string text;
    while (text.size() < bytes)
        text += kLine;
    // With the 26-byte line, 3,072 bytes are 118 whole lines and 4 bytes of the next one.
    text.resize(bytes);
    return text;
}

void BM_CardEncode3K(benchmark::State& state) {
    std::string text = SampleCard(3 * 1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(moban::CardCodec::Encode(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_CardEncode3K);

void BM_CardDecode3K(benchmark::State& state) {
    // Encoded once, outside the timed loop.
    std::string value = moban::CardCodec::Encode(SampleCard(3 * 1024));
    for (auto _ : state)
        benchmark::DoNotOptimize(moban::CardCodec::Decode(value));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(value.size()));
}
BENCHMARK(BM_CardDecode3K);

} // namespace
