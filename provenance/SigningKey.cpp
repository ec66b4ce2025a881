// Ed25519 keys over libcrypto's EVP_PKEY.
#include "SigningKey.h"

#include "core/Environment.h"
#include "core/FileLayer.h"
#include "core/Sha256.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace kelt::provenance {
namespace {

// Makes, reads and uses Ed25519 keys through libcrypto. A Key comes from PEM text, a file or
// Generate, and holds an EVP_PKEY behind a shared_ptr<void>, so copies share one key and the last
// one frees it. m_private records whether the private half is there; Sign and PrivatePem return an
// empty string without it. GenerateKeyFiles ties the parts together: it picks the paths, makes the
// pair and writes both files with WriteNew, which refuses to replace a file.
EVP_PKEY* Raw(const std::shared_ptr<void>& key) {
  return static_cast<EVP_PKEY*>(key.get());
}

using Bio = std::unique_ptr<BIO, int (*)(BIO*)>;

// The BIO reads the text in place without copying it, so the text must outlive the returned Bio.
Bio MemoryIn(std::string_view text) {
  return Bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())),
             &BIO_free);
}

// The pointer leads into the BIO's own buffer, which has no terminating zero, so the bytes are
// copied by length while the BIO is still alive.
std::string Drain(BIO* bio) {
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  return length > 0 ? std::string(data, static_cast<std::size_t>(length))
                    : std::string();
}

// Takes null as well, so a PEM that cannot be parsed and a key of another kind are refused in the
// same way.
bool IsEd25519(EVP_PKEY* key) {
  return key != nullptr && EVP_PKEY_id(key) == EVP_PKEY_ED25519;
}

std::string ConfigDirectory() {
  const std::string xdg = EnvironmentValue("XDG_CONFIG_HOME");
  if (!xdg.empty())
    return JoinPath(xdg, "kelt");
  return JoinPath(JoinPath(EnvironmentValue("HOME"), ".config"), "kelt");
}

// Creates the file with the bytes, readable by its owner only; never over
// an existing file.
std::string WriteNew(const std::string& path, const std::string& bytes,
                     mode_t mode) {
  // O_EXCL makes the call fail when the path exists, with no gap between a test and the creation.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
  if (fd < 0)
    return path + ": " + std::strerror(errno);
  std::size_t done = 0;
  // write may take fewer bytes than offered: of 100 bytes it may take 60, and the next round
  // offers the other 40.
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR)
      continue;
    if (wrote <= 0) {
      // Kept before close and unlink, which may change errno; the half-written file is then
      // removed.
      const std::string why = std::strerror(errno);
      ::close(fd);
      ::unlink(path.c_str());
      return path + ": " + why;
    }
    done += static_cast<std::size_t>(wrote);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(path.c_str());
    return path + ": " + std::strerror(errno);
  }
  return {};
}

} // namespace

void Key::Free::operator()(void* key) const {
  EVP_PKEY_free(static_cast<EVP_PKEY*>(key));
}

std::string SigningKeyPath() {
  const std::string named = EnvironmentValue("KELT_SIGNING_KEY");
  if (!named.empty())
    return named;
  return JoinPath(ConfigDirectory(), "signing-key.pem");
}

// Both "k.pem" and "k" give "k.pub.pem". A path of just ".pem" is not shortened, as the length
// must exceed 4.
std::string PublicKeyPathFor(const std::string& privateKeyPath) {
  std::string path = privateKeyPath;
  if (path.size() > 4 && path.compare(path.size() - 4, 4, ".pem") == 0)
    path.resize(path.size() - 4);
  return path + ".pub.pem";
}

std::optional<Key> Key::FromPrivatePem(std::string_view pem,
                                       std::string& problem) {
  Bio in = MemoryIn(pem);
  EVP_PKEY* key =
      in ? PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr)
         : nullptr;
  if (!IsEd25519(key)) {
    EVP_PKEY_free(key);
    problem = "it holds no Ed25519 private key";
    return std::nullopt;
  }
  Key out;
  out.m_key = std::shared_ptr<void>(key, Free());
  out.m_private = true;
  return out;
}

// A private key PEM is accepted too; the Key then keeps its private half, so HasPrivate is true.
std::optional<Key> Key::FromPublicPem(std::string_view pem,
                                      std::string& problem) {
  Bio in = MemoryIn(pem);
  EVP_PKEY* key =
      in ? PEM_read_bio_PUBKEY(in.get(), nullptr, nullptr, nullptr) : nullptr;
  if (!IsEd25519(key)) {
    EVP_PKEY_free(key);
    // A private key file holds its public half too.
    std::optional<Key> whole = FromPrivatePem(pem, problem);
    if (!whole)
      problem = "it holds no Ed25519 key";
    return whole;
  }
  Key out;
  out.m_key = std::shared_ptr<void>(key, Free());
  return out;
}

std::optional<Key> Key::ReadFile(const std::string& path, bool secret,
                                 std::string& problem) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    problem = path + " is not there";
    return std::nullopt;
  }
  const std::string pem = ReadFileBytes(path);
  // A failed read shows in DosError, not in the returned bytes; the error is cleared once it has
  // become a problem text.
  if (DosError()) {
    ClearDosError();
    problem = path + " cannot be read";
    return std::nullopt;
  }
  std::optional<Key> key =
      secret ? FromPrivatePem(pem, problem) : FromPublicPem(pem, problem);
  if (!key)
    problem = path + ": " + problem;
  return key;
}

std::optional<Key> Key::Generate() {
  std::unique_ptr<EVP_PKEY_CTX, void (*)(EVP_PKEY_CTX*)> context(
      EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
  EVP_PKEY* key = nullptr;
  if (!context || EVP_PKEY_keygen_init(context.get()) != 1 ||
      EVP_PKEY_keygen(context.get(), &key) != 1)
    return std::nullopt;
  Key out;
  out.m_key = std::shared_ptr<void>(key, Free());
  out.m_private = true;
  return out;
}

// Hashes the raw public bytes rather than the PEM, so a key pair and its public half alone have
// the same id.
std::string Key::Id() const {
  unsigned char raw[32];
  std::size_t length = sizeof raw;
  if (EVP_PKEY_get_raw_public_key(Raw(m_key), raw, &length) != 1)
    return {};
  return Sha256Hex(
      std::string_view(reinterpret_cast<const char*>(raw), length));
}

std::string Key::PublicPem() const {
  Bio out(BIO_new(BIO_s_mem()), &BIO_free);
  if (!out || PEM_write_bio_PUBKEY(out.get(), Raw(m_key)) != 1)
    return {};
  return Drain(out.get());
}

// The null cipher and passphrase mean the PEM is not encrypted, so the 0600 mode GenerateKeyFiles
// asks for is what restricts access to it.
std::string Key::PrivatePem() const {
  Bio out(BIO_new(BIO_s_mem()), &BIO_free);
  if (!m_private || !out ||
      PEM_write_bio_PrivateKey(out.get(), Raw(m_key), nullptr, nullptr, 0,
                               nullptr, nullptr) != 1)
    return {};
  return Drain(out.get());
}

std::string Key::Sign(std::string_view message) const {
  if (!m_private)
    return {};
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(),
                                                             &EVP_MD_CTX_free);
  unsigned char signature[64];
  std::size_t length = sizeof signature;
  // Ed25519 takes no separate digest, hence the null digest argument, and it signs the whole
  // message in one call.
  if (!context ||
      EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr,
                         Raw(m_key)) != 1 ||
      EVP_DigestSign(context.get(), signature, &length,
                     reinterpret_cast<const unsigned char*>(message.data()),
                     message.size()) != 1)
    return {};
  return std::string(reinterpret_cast<const char*>(signature), length);
}

bool Key::Verify(std::string_view message, std::string_view signature) const {
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(),
                                                             &EVP_MD_CTX_free);
  // EVP_DigestVerify gives 0 for a mismatch and may give other values for errors, so only exactly
  // 1 counts as valid.
  return context &&
         EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr,
                              Raw(m_key)) == 1 &&
         EVP_DigestVerify(
             context.get(),
             reinterpret_cast<const unsigned char*>(signature.data()),
             signature.size(),
             reinterpret_cast<const unsigned char*>(message.data()),
             message.size()) == 1;
}

// Both paths are set before the first check, so the caller has them even when the result is an
// error text.
std::string GenerateKeyFiles(std::string& privatePath,
                             std::string& publicPath) {
  privatePath = SigningKeyPath();
  publicPath = PublicKeyPathFor(privatePath);
  std::error_code ec;
  if (std::filesystem::exists(privatePath, ec))
    return "a signing key exists already at " + privatePath +
           " (remove it to make a new one)";
  const std::string directory =
      std::filesystem::path(privatePath).parent_path().string();
  // A bare file name has an empty parent and needs no directory.
  if (!directory.empty()) {
    std::filesystem::create_directories(directory, ec);
    if (ec)
      return directory + ": " + ec.message();
  }
  const std::optional<Key> key = Key::Generate();
  if (!key)
    return "libcrypto could not make an Ed25519 key";
  if (std::string problem = WriteNew(privatePath, key->PrivatePem(), 0600);
      !problem.empty())
    return problem;
  // WriteNew would refuse an old public key file. It is removed only after the new private key is
  // written, so an earlier failure leaves it alone; a missing file is no error here.
  std::filesystem::remove(publicPath, ec);
  return WriteNew(publicPath, key->PublicPem(), 0644);
}

} // namespace kelt::provenance
