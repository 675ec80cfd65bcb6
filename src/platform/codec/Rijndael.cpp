#include "platform/codec/Rijndael.h"

#include "platform/codec/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace plotwave::platform {

// Contents: tables, block rounds, key schedule, CBC.
//
// The state is held as `columns` little-endian 32-bit words, one per column, so that byte r of a word is row r.
// A round's SubBytes, ShiftRows and MixColumns become, per column, four table look-ups XORed with the round key.

namespace {

// ---- Tables, built at compile time ------------------------------------------------------------------------

constexpr std::uint8_t Times(std::uint8_t a, std::uint8_t b) {
    std::uint8_t product = 0;
    while (b != 0) {
        if (b & 1) product ^= a;
        a = static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
        b >>= 1;
    }
    return product;
}

constexpr std::uint8_t Inverse(std::uint8_t a) {
    // a^254 is the multiplicative inverse in GF(2^8); 0 maps to 0.
    std::uint8_t result = 1;
    std::uint8_t power = a;
    for (int e = 254; e != 0; e >>= 1) {
        if (e & 1) result = Times(result, power);
        power = Times(power, power);
    }
    return a == 0 ? 0 : result;
}

constexpr std::uint8_t RotateByte(std::uint8_t x, int n) {
    return static_cast<std::uint8_t>((x << n) | (x >> (8 - n)));
}

struct Tables {
    std::uint8_t sbox[256];
    std::uint8_t inverseSbox[256];
    std::uint32_t encrypt[4][256];
    std::uint32_t decrypt[4][256];
};

constexpr std::uint32_t RotateLeft(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

constexpr Tables BuildTables() {
    Tables t{};
    for (int x = 0; x < 256; ++x) {
        const std::uint8_t inv = Inverse(static_cast<std::uint8_t>(x));
        const std::uint8_t s = static_cast<std::uint8_t>(inv ^ RotateByte(inv, 1) ^ RotateByte(inv, 2) ^
                                                         RotateByte(inv, 3) ^ RotateByte(inv, 4) ^ 0x63);
        t.sbox[x] = s;
        t.inverseSbox[s] = static_cast<std::uint8_t>(x);
    }
    for (int x = 0; x < 256; ++x) {
        const std::uint8_t s = t.sbox[x];
        // Column contribution of a row-0 byte: (2s, s, s, 3s) from row 0 to row 3.
        const std::uint32_t e = Times(s, 2) | (std::uint32_t{s} << 8) | (std::uint32_t{s} << 16) |
                                (std::uint32_t{Times(s, 3)} << 24);
        const std::uint8_t v = t.inverseSbox[x];
        // Inverse MixColumns contribution of a row-0 byte: (14v, 9v, 13v, 11v).
        const std::uint32_t d = Times(v, 14) | (std::uint32_t{Times(v, 9)} << 8) |
                                (std::uint32_t{Times(v, 13)} << 16) | (std::uint32_t{Times(v, 11)} << 24);
        for (int r = 0; r < 4; ++r) {
            t.encrypt[r][x] = r == 0 ? e : RotateLeft(e, 8 * r);
            t.decrypt[r][x] = r == 0 ? d : RotateLeft(d, 8 * r);
        }
    }
    return t;
}

constexpr Tables kTables = BuildTables();

inline std::uint32_t SubWord(std::uint32_t w) {
    return std::uint32_t{kTables.sbox[w & 0xFF]} | (std::uint32_t{kTables.sbox[(w >> 8) & 0xFF]} << 8) |
           (std::uint32_t{kTables.sbox[(w >> 16) & 0xFF]} << 16) | (std::uint32_t{kTables.sbox[w >> 24]} << 24);
}

inline std::uint32_t InverseMixColumn(std::uint32_t w) {
    // The decrypt tables fold in the inverse S-box, so look up through the S-box to cancel it.
    return kTables.decrypt[0][kTables.sbox[w & 0xFF]] ^ kTables.decrypt[1][kTables.sbox[(w >> 8) & 0xFF]] ^
           kTables.decrypt[2][kTables.sbox[(w >> 16) & 0xFF]] ^ kTables.decrypt[3][kTables.sbox[w >> 24]];
}

// ---- Block rounds, one instance per block length -------------------------------------------------------------

// ShiftRows offsets of rows 1, 2 and 3: (1, 2, 3) for 4 and 6 columns, (1, 3, 4) for 8.
template <int Nb>
struct Shift {
    static constexpr int c1 = 1;
    static constexpr int c2 = Nb == 8 ? 3 : 2;
    static constexpr int c3 = Nb == 8 ? 4 : 3;
};

// One block through the rounds. Decryption is the same walk over the inverse tables (equivalent inverse cipher),
// with inverse ShiftRows moving row r right by its offset, so row r of column j comes from column j - offset.
template <int Nb, bool Inverse>
void CipherBlockWith(const std::uint32_t* rk, int rounds, const std::uint8_t* in, std::uint8_t* out) {
    constexpr int c1 = Inverse ? Nb - Shift<Nb>::c1 : Shift<Nb>::c1;
    constexpr int c2 = Inverse ? Nb - Shift<Nb>::c2 : Shift<Nb>::c2;
    constexpr int c3 = Inverse ? Nb - Shift<Nb>::c3 : Shift<Nb>::c3;
    const auto& T = Inverse ? kTables.decrypt : kTables.encrypt;
    std::uint32_t s[static_cast<std::size_t>(Nb)];
    std::uint32_t t[static_cast<std::size_t>(Nb)];
    for (int j = 0; j < Nb; ++j) s[j] = LoadLe32(in + 4 * j) ^ rk[j];
    for (int round = 1; round < rounds; ++round) {
        rk += Nb;
#pragma GCC unroll 8
        for (int j = 0; j < Nb; ++j) {
            t[j] = T[0][s[j] & 0xFF] ^ T[1][(s[(j + c1) % Nb] >> 8) & 0xFF] ^
                   T[2][(s[(j + c2) % Nb] >> 16) & 0xFF] ^ T[3][s[(j + c3) % Nb] >> 24] ^ rk[j];
        }
#pragma GCC unroll 8
        for (int j = 0; j < Nb; ++j) s[j] = t[j];
    }
    rk += Nb;
    const auto& S = Inverse ? kTables.inverseSbox : kTables.sbox;
    for (int j = 0; j < Nb; ++j) {
        const std::uint32_t w = std::uint32_t{S[s[j] & 0xFF]} | (std::uint32_t{S[(s[(j + c1) % Nb] >> 8) & 0xFF]} << 8) |
                                (std::uint32_t{S[(s[(j + c2) % Nb] >> 16) & 0xFF]} << 16) |
                                (std::uint32_t{S[s[(j + c3) % Nb] >> 24]} << 24);
        StoreLe32(out + 4 * j, w ^ rk[j]);
    }
}

template <int Nb>
void EncryptBlockWith(const std::uint32_t* rk, int rounds, const std::uint8_t* in, std::uint8_t* out) {
    CipherBlockWith<Nb, false>(rk, rounds, in, out);
}

template <int Nb>
void DecryptBlockWith(const std::uint32_t* rk, int rounds, const std::uint8_t* in, std::uint8_t* out) {
    CipherBlockWith<Nb, true>(rk, rounds, in, out);
}

bool AllowedLength(size_t bytes) { return bytes == 16 || bytes == 24 || bytes == 32; }

// ---- CBC loops, one instance per block length ----------------------------------------------------------------

template <int Nb>
void EncryptCbcWith(const std::uint32_t* rk, int rounds, std::uint8_t* data, size_t blocks, std::uint8_t* chain) {
    constexpr size_t n = Nb * 4;
    for (size_t b = 0; b < blocks; ++b, data += n) {
        for (size_t i = 0; i < n; ++i) data[i] ^= chain[i];
        EncryptBlockWith<Nb>(rk, rounds, data, data);
        std::memcpy(chain, data, n);
    }
}

template <int Nb>
void DecryptCbcWith(const std::uint32_t* rk, int rounds, std::uint8_t* data, size_t blocks, std::uint8_t* chain) {
    constexpr size_t n = Nb * 4;
    std::uint8_t saved[n];
    std::uint8_t plain[n];
    for (size_t b = 0; b < blocks; ++b, data += n) {
        std::memcpy(saved, data, n);
        DecryptBlockWith<Nb>(rk, rounds, data, plain);
        for (size_t i = 0; i < n; ++i) data[i] = plain[i] ^ chain[i];
        std::memcpy(chain, saved, n);
    }
}

}  // namespace

// ---- Key schedule ----------------------------------------------------------------------------------------------

std::optional<Rijndael> Rijndael::Create(std::span<const std::uint8_t> key, size_t blockBytes) {
    if (!AllowedLength(key.size()) || !AllowedLength(blockBytes)) return std::nullopt;
    Rijndael cipher;
    const int nk = static_cast<int>(key.size() / 4);
    const int nb = static_cast<int>(blockBytes / 4);
    cipher.columns_ = nb;
    cipher.rounds_ = std::max(nk, nb) + 6;
    const int total = nb * (cipher.rounds_ + 1);

    std::uint32_t* w = cipher.encryptKeys_.data();
    for (int i = 0; i < nk; ++i) w[i] = LoadLe32(key.data() + 4 * i);
    std::uint8_t roundConstant = 1;
    for (int i = nk; i < total; ++i) {
        std::uint32_t temp = w[i - 1];
        if (i % nk == 0) {
            temp = SubWord((temp >> 8) | (temp << 24)) ^ roundConstant;  // RotWord moves byte 1 to byte 0
            roundConstant = Times(roundConstant, 2);
        } else if (nk > 6 && i % nk == 4) {
            temp = SubWord(temp);
        }
        w[i] = w[i - nk] ^ temp;
    }

    // Decryption keys: the rounds in reverse order, the inner ones passed through inverse MixColumns so that the
    // decryption rounds can use the same table shape as the encryption rounds.
    for (int round = 0; round <= cipher.rounds_; ++round) {
        const std::uint32_t* from = w + (cipher.rounds_ - round) * nb;
        std::uint32_t* to = cipher.decryptKeys_.data() + round * nb;
        const bool inner = round != 0 && round != cipher.rounds_;
        for (int j = 0; j < nb; ++j) to[j] = inner ? InverseMixColumn(from[j]) : from[j];
    }
    return cipher;
}

void Rijndael::EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const {
    switch (columns_) {
        case 4: EncryptBlockWith<4>(encryptKeys_.data(), rounds_, in, out); break;
        case 6: EncryptBlockWith<6>(encryptKeys_.data(), rounds_, in, out); break;
        default: EncryptBlockWith<8>(encryptKeys_.data(), rounds_, in, out); break;
    }
}

void Rijndael::DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const {
    switch (columns_) {
        case 4: DecryptBlockWith<4>(decryptKeys_.data(), rounds_, in, out); break;
        case 6: DecryptBlockWith<6>(decryptKeys_.data(), rounds_, in, out); break;
        default: DecryptBlockWith<8>(decryptKeys_.data(), rounds_, in, out); break;
    }
}

// ---- CBC -------------------------------------------------------------------------------------------------------

bool Rijndael::EncryptCbc(std::span<std::uint8_t> data, std::span<std::uint8_t> chain) const {
    const size_t n = BlockBytes();
    if (chain.size() != n || data.size() % n != 0) return false;
    const size_t blocks = data.size() / n;
    switch (columns_) {
        case 4: EncryptCbcWith<4>(encryptKeys_.data(), rounds_, data.data(), blocks, chain.data()); break;
        case 6: EncryptCbcWith<6>(encryptKeys_.data(), rounds_, data.data(), blocks, chain.data()); break;
        default: EncryptCbcWith<8>(encryptKeys_.data(), rounds_, data.data(), blocks, chain.data()); break;
    }
    return true;
}

bool Rijndael::DecryptCbc(std::span<std::uint8_t> data, std::span<std::uint8_t> chain) const {
    const size_t n = BlockBytes();
    if (chain.size() != n || data.size() % n != 0) return false;
    const size_t blocks = data.size() / n;
    switch (columns_) {
        case 4: DecryptCbcWith<4>(decryptKeys_.data(), rounds_, data.data(), blocks, chain.data()); break;
        case 6: DecryptCbcWith<6>(decryptKeys_.data(), rounds_, data.data(), blocks, chain.data()); break;
        default: DecryptCbcWith<8>(decryptKeys_.data(), rounds_, data.data(), blocks, chain.data()); break;
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> RijndaelCbcEncryptZeroPadded(std::span<const std::uint8_t> key,
                                                                      std::span<const std::uint8_t> iv,
                                                                      std::span<const std::uint8_t> plain) {
    auto cipher = Rijndael::Create(key, iv.size());
    if (!cipher) return std::nullopt;
    const size_t n = cipher->BlockBytes();
    std::vector<std::uint8_t> data((plain.size() + n - 1) / n * n, 0);
    std::copy(plain.begin(), plain.end(), data.begin());
    std::vector<std::uint8_t> chain(iv.begin(), iv.end());
    cipher->EncryptCbc(data, chain);
    return data;
}

std::optional<std::vector<std::uint8_t>> RijndaelCbcDecrypt(std::span<const std::uint8_t> key,
                                                            std::span<const std::uint8_t> iv,
                                                            std::span<const std::uint8_t> cipherText) {
    auto cipher = Rijndael::Create(key, iv.size());
    if (!cipher || cipherText.size() % cipher->BlockBytes() != 0) return std::nullopt;
    std::vector<std::uint8_t> data(cipherText.begin(), cipherText.end());
    std::vector<std::uint8_t> chain(iv.begin(), iv.end());
    cipher->DecryptCbc(data, chain);
    return data;
}

}  // namespace plotwave::platform
