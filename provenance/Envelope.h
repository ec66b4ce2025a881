// The DSSE envelope a statement travels in: its payload (the statement's
// canonical JSON), the payload type and the signatures over the
// pre-authentication encoding; one JSON line, keys sorted, so the same
// statement and key give the same bytes.
#pragma once

#include <QJsonObject>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelt::provenance {

inline constexpr const char* kPayloadType = "application/vnd.in-toto+json";

// "DSSEv1 <len> <type> <len> <body>", lengths in decimal bytes: what is
// signed, so that neither the type nor the body can be swapped.
std::string Pae(std::string_view type, std::string_view body);

// Compact JSON with the keys in byte order (QJsonObject keeps them sorted).
std::string CanonicalJson(const QJsonObject& object);

std::string Base64(std::string_view bytes);
std::optional<std::string> FromBase64(std::string_view text);

struct Signature {
  std::string keyid;
  std::string sig; // raw bytes
};

struct Envelope {
  std::string payload; // raw bytes
  std::string payloadType = kPayloadType;
  std::vector<Signature> signatures;
};

// The envelope as the file's one line, CR LF at its end.
std::string EnvelopeText(const Envelope& envelope);

enum class ReadProblem {
  None,
  Damaged, // not JSON, or an envelope with parts missing or mangled
  Foreign, // JSON, but no envelope of an in-toto statement
};

struct ReadEnvelopeResult {
  std::optional<Envelope> envelope;
  ReadProblem problem = ReadProblem::None;
  std::string why;
};
ReadEnvelopeResult ReadEnvelope(std::string_view text);

} // namespace kelt::provenance
