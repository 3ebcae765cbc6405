/*
 * Computes SHA-256 through OpenSSL's EVP interface, taking a memory buffer in one go or a file in
 * 64 KiB pieces, so a large pack is not held whole in memory.
 */
#include "platform/assetpacks/Sha256.h"

#include <openssl/evp.h>

#include <fstream>
#include <memory>
#include <vector>

namespace kz {

namespace {

struct Digest {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
    Digest() { EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr); }
    void add(const void* p, size_t n) { EVP_DigestUpdate(ctx.get(), p, n); }
    // Ends the digest, so it is called once per Digest, after the last add(). Each byte gives its
    // high digit first: 0x3f becomes "3f".
    std::string hex() {
        unsigned char sum[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        EVP_DigestFinal_ex(ctx.get(), sum, &n);
        static const char* digits = "0123456789abcdef";
        std::string out;
        for (unsigned i = 0; i < n; ++i) {
            out.push_back(digits[sum[i] >> 4]);
            out.push_back(digits[sum[i] & 15]);
        }
        return out;
    }
};

}  // namespace

std::string sha256Hex(std::string_view bytes) {
    Digest d;
    d.add(bytes.data(), bytes.size());
    return d.hex();
}

std::optional<std::string> sha256File(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open " + file.string();
        return std::nullopt;
    }
    Digest d;
    std::vector<char> buf(1 << 16);
    // The last short read fails the stream but still brings bytes: a file of 70000 arrives as
    // 65536 and then 4464, and gcount() gets that tail into the sum.
    while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0)
        d.add(buf.data(), static_cast<size_t>(in.gcount()));
    if (in.bad()) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    return d.hex();
}

}  // namespace kz
