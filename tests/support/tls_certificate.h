// A self-signed certificate for 127.0.0.1, made on the spot with OpenSSL, for https tests on
// loopback. Tests that include this link OpenSSL::SSL and OpenSSL::Crypto.
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace cb::test {

// Builds a throwaway P-256 key and a certificate signed with that same key, then saves both as PEM
// for a test server and its client. The certificate is filled in first, signed once complete, and
// only then written out. The returned paths point into the caller's directory, which must already
// exist and which the caller cleans up.
struct TlsFiles {
    std::filesystem::path certificate;  // PEM; also what a client trusts to accept the server
    std::filesystem::path key;          // PEM
};

// Writes cert.pem and key.pem into `dir`.
inline TlsFiles make_loopback_certificate(const std::filesystem::path& dir) {
    const auto fail = [](const char* what) { return std::runtime_error(std::string("certificate: ") + what); };
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    if (!key) throw fail("no key");
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    // The version field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Starts an hour in the past, so a small clock difference does not make it not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24L * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(cert.get(), name);

    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    // A client that connects by IP address checks it against an IP entry here, not a DNS name.
    const std::pair<const char*, const char*> extensions[] = {
        {"subjectAltName", "IP:127.0.0.1"},
        {"basicConstraints", "critical,CA:TRUE"},
    };
    for (const auto& [ext_name, value] : extensions) {
        X509_EXTENSION* ext = X509V3_EXT_nconf(nullptr, &ctx, ext_name, value);
        if (ext == nullptr) throw fail("bad extension");
        X509_add_ext(cert.get(), ext, -1);
        // X509_add_ext stores a copy, so this one is still ours to free.
        X509_EXTENSION_free(ext);
    }
    // Signing comes last because the signature covers the fields set above.
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) throw fail("cannot sign");

    TlsFiles files{dir / "cert.pem", dir / "key.pem"};
    const auto write = [&](const std::filesystem::path& path, auto&& body) {
        std::unique_ptr<FILE, decltype(&fclose)> f(std::fopen(path.c_str(), "w"), fclose);
        if (!f || body(f.get()) == 0) throw fail("cannot write");
    };
    write(files.certificate, [&](FILE* f) { return PEM_write_X509(f, cert.get()); });
    // With no cipher given, the key is written unencrypted and loads without a password.
    write(files.key,
          [&](FILE* f) { return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr); });
    return files;
}

}  // namespace cb::test
