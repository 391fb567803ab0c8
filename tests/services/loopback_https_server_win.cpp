/*
 * Connects a test to an HTTPS server that is already running and makes its CA trusted for the
 * object's lifetime. Start polls the shared folder for ready.json, copies the ports and adds the
 * CA to the current user's root store. The thumbprint from that step is the link to cleanup: the
 * destructor uses it to find the certificate and its registry key again.
 */
#include "loopback_https_server.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include <windows.h>
#include <wincrypt.h>

#include <nlohmann/json.hpp>

namespace
{
// Ends in a backslash because the thumbprint is appended directly to name the certificate's own
// key.
const wchar_t* const kRootCertificates = L"Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\";

// A file that can't be opened reads as an empty string, which lets Start treat a missing
// ready.json like an incomplete one.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Adds the PEM certificate to the current user's "Root" store (inside the scratch wine prefix of the test
// run, never a real system); its SHA-1 thumbprint in upper-case hex, empty on failure.
std::string TrustInUserRootStore(const std::string& pem)
{
    DWORD size = 0;
    // The first call, without a buffer, only reports the decoded size; the second fills a buffer
    // of that size.
    if (!CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr))
        return {};
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr))
        return {};
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    if (!store)
        return {};
    PCCERT_CONTEXT added = nullptr;
    std::string thumbprint;
    // Replacing an existing entry lets the add succeed when an earlier run left the same
    // certificate behind. The call also returns a context that has to be freed here.
    if (CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size, CERT_STORE_ADD_REPLACE_EXISTING,
                                         &added))
    {
        BYTE hash[20];
        DWORD hashSize = sizeof hash;
        if (CertGetCertificateContextProperty(added, CERT_SHA1_HASH_PROP_ID, hash, &hashSize))
        {
            static const char* digits = "0123456789ABCDEF";
            for (DWORD i = 0; i < hashSize; ++i)
            {
                // High half first, then low: the byte 0xA7 gives digits[10] and digits[7], so
                // "A7". Twenty bytes become 40 characters.
                thumbprint.push_back(digits[hash[i] >> 4]);
                thumbprint.push_back(digits[hash[i] & 15]);
            }
        }
        CertFreeCertificateContext(added);
    }
    CertCloseStore(store, 0);
    return thumbprint;
}

// Deleting the certificate through the store API is not enough under wine: its registry key goes too.
void Untrust(const std::string& thumbprint)
{
    if (HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root"))
    {
        BYTE hash[20];
        // Reverses the hex step, two characters to a byte: for i = 19 it reads characters 38 and
        // 39, the last pair of a full thumbprint.
        for (std::size_t i = 0; i < sizeof hash && 2 * i + 1 < thumbprint.size(); ++i)
            hash[i] = static_cast<BYTE>(std::stoi(thumbprint.substr(2 * i, 2), nullptr, 16));
        CRYPT_HASH_BLOB blob{sizeof hash, hash};
        // Deleting the certificate also frees the found context, so there is no separate free
        // call.
        if (PCCERT_CONTEXT found = CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_SHA1_HASH, &blob,
                                                              nullptr))
            CertDeleteCertificateFromStore(found);
        CertCloseStore(store, 0);
    }
    std::wstring key = kRootCertificates;
    key.append(thumbprint.begin(), thumbprint.end());
    RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
}
} // namespace

// Both limits are ignored, since the server's lifetime isn't controlled from here; process stays
// -1.
bool LoopbackHttpsServer::Start(double, int)
{
    // Started by the ctest fixture (https_server_fixture.sh) for the whole run.
    folder = TUBRIX_TEST_HTTPS_FIXTURE_DIR;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < giveUp)
    {
        const auto ready = nlohmann::json::parse(ReadFile(folder + "/ready.json"), nullptr, false);
        if (ready.is_object())
        {
            goodPort = ready.at("good").get<int>();
            wrongHostPort = ready.at("wronghost").get<int>();
            untrustedPort = ready.at("untrusted").get<int>();
            plainPort = ready.at("plain").get<int>();
            caFile = ready.at("ca").get<std::string>();
            trusted = TrustInUserRootStore(ReadFile(caFile));
            // An empty thumbprint means the CA could not be trusted, so Start fails even though
            // the server is ready.
            return !trusted.empty();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Only the trust is undone. The folder and the server belong to the whole run and are left alone.
LoopbackHttpsServer::~LoopbackHttpsServer()
{
    if (!trusted.empty())
        Untrust(trusted);
}

// The log belongs to the shared server, so it can also hold requests made by other tests of the
// run.
std::vector<std::string> LoopbackHttpsServer::Requests() const
{
    std::vector<std::string> lines;
    std::ifstream in(folder + "/requests.log");
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
