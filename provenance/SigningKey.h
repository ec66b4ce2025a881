// The Ed25519 key statements are signed with, through libcrypto's EVP
// interface: made by `kelt --keygen` in the user's configuration directory
// (XDG_CONFIG_HOME/kelt/, else ~/.config/kelt/), or the private key file
// KELT_SIGNING_KEY names. Keys are PEM files (PKCS #8 private key,
// SubjectPublicKeyInfo public key), which any standard tool reads. The
// private key stays in memory: it is never written to a log or a message.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kelt::provenance {

// The private key file in use: KELT_SIGNING_KEY, else the one --keygen
// makes in the configuration directory (it may not exist).
std::string SigningKeyPath();
// Where --keygen puts the public half of SigningKeyPath's key.
std::string PublicKeyPathFor(const std::string& privateKeyPath);

class Key {
public:
  // A PEM text of either half; std::nullopt, with `problem` set, when it
  // holds no Ed25519 key.
  static std::optional<Key> FromPrivatePem(std::string_view pem,
                                           std::string& problem);
  static std::optional<Key> FromPublicPem(std::string_view pem,
                                          std::string& problem);
  // Reads a key file of either kind.
  static std::optional<Key> ReadFile(const std::string& path, bool secret,
                                     std::string& problem);
  static std::optional<Key> Generate();

  bool HasPrivate() const { return m_private; }
  // Lower-case hex SHA-256 of the raw 32-byte public key: the key's id in
  // an envelope.
  std::string Id() const;
  std::string PublicPem() const;
  std::string PrivatePem() const;
  // The raw 64-byte signature; empty when the key cannot sign.
  std::string Sign(std::string_view message) const;
  bool Verify(std::string_view message, std::string_view signature) const;

private:
  struct Free {
    void operator()(void* key) const;
  };
  std::shared_ptr<void> m_key;
  bool m_private = false;
};

// Makes a new key pair at SigningKeyPath() and its public half beside it;
// the private key file readable by its owner only. An existing key is not
// replaced. Empty on success, else why not.
std::string GenerateKeyFiles(std::string& privatePath, std::string& publicPath);

} // namespace kelt::provenance
