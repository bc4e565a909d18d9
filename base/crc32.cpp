#include "base/crc32.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define MOBAN_CRC32_CLMUL 1
#endif

namespace moban {

namespace {

// zlib's, for what the carry-less multiplication does not take (and where the processor has none).
std::uint32_t ZlibCrc32(std::uint32_t crc, const unsigned char* p, std::size_t n) {
    constexpr std::size_t kMaxPiece = 1u << 30; // its lengths are 32-bit
    uLong c = crc;
    for (std::size_t at = 0; at < n; at += kMaxPiece)
        c = crc32(c, p + at, static_cast<uInt>(std::min(kMaxPiece, n - at)));
    return static_cast<std::uint32_t>(c);
}

#ifdef MOBAN_CRC32_CLMUL

// Folding with carry-less multiplication (Gopal et al., "Fast CRC Computation for Generic
// Polynomials Using PCLMULQDQ Instruction", Intel 2009), in the bit-reflected domain of the
// IEEE polynomial: four 128-bit lanes are folded 64 bytes a step, then into one lane, then
// reduced to 32 bits (Barrett). Ten times zlib's table-driven speed, which matters because
// the checksum runs over every byte of a whole-book export.
// `state` is the inverted CRC register; n is a multiple of 16 and at least 64.
#define MOBAN_CLMUL_TARGET __attribute__((target("pclmul,sse4.1")))

MOBAN_CLMUL_TARGET inline __m128i Load(const unsigned char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// lane * x^(distance) folded onto the next data: low half times one constant, high half times the other.
MOBAN_CLMUL_TARGET inline __m128i Fold(__m128i lane, __m128i constants, __m128i next) {
    const __m128i low = _mm_clmulepi64_si128(lane, constants, 0x00);
    const __m128i high = _mm_clmulepi64_si128(lane, constants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

MOBAN_CLMUL_TARGET std::uint32_t FoldCrc32(std::uint32_t state, const unsigned char* p, std::size_t n) {
    // x^(4*128+32), x^(4*128-32) mod P; x^(128+32), x^(128-32) mod P; x^64 mod P; P and its Barrett constant.
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    __m128i x0 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(state)));
    __m128i x1 = Load(p + 16);
    __m128i x2 = Load(p + 32);
    __m128i x3 = Load(p + 48);
    p += 64;
    n -= 64;
    for (; n >= 64; p += 64, n -= 64) {
        x0 = Fold(x0, k1k2, Load(p));
        x1 = Fold(x1, k1k2, Load(p + 16));
        x2 = Fold(x2, k1k2, Load(p + 32));
        x3 = Fold(x3, k1k2, Load(p + 48));
    }
    x0 = Fold(x0, k3k4, x1);
    x0 = Fold(x0, k3k4, x2);
    x0 = Fold(x0, k3k4, x3);
    for (; n >= 16; p += 16, n -= 16)
        x0 = Fold(x0, k3k4, Load(p));

    // 128 bits to 64, then to 32 below them.
    const __m128i low32s = _mm_setr_epi32(~0, 0, ~0, 0);
    x0 = _mm_xor_si128(_mm_srli_si128(x0, 8), _mm_clmulepi64_si128(x0, k3k4, 0x10));
    x0 = _mm_xor_si128(_mm_srli_si128(x0, 4), _mm_clmulepi64_si128(_mm_and_si128(x0, low32s), k5, 0x00));
    // Barrett reduction modulo P.
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x0, low32s), poly, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32s), poly, 0x00);
    return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(x0, t), 1));
}

bool HasClmul() {
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return has;
}

#endif

} // namespace

std::uint32_t Crc32(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    std::uint32_t crc = 0;
#ifdef MOBAN_CRC32_CLMUL
    if (n >= 64 && HasClmul()) {
        const std::size_t folded = n & ~static_cast<std::size_t>(15);
        crc = ~FoldCrc32(~crc, p, folded);
        p += folded;
        n -= folded;
    }
#endif
    return ZlibCrc32(crc, p, n);
}

} // namespace moban
