// DSSE over Qt's JSON classes.
#include "Envelope.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace kelt::provenance {
namespace {

// Turns a payload and its signatures into one line of DSSE JSON and reads such a line back.
// EnvelopeText encodes the raw payload and signature bytes in base64; ReadEnvelope undoes that and
// sorts failures into Damaged and Foreign. Pae builds the byte string that gets signed. Nothing
// here signs or verifies, and no state is kept between calls.
QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Gives an empty string for a value that is missing or no string, so code that must tell those
// apart tests isString as well.
std::string S(const QJsonValue& value) {
  return value.toString().toStdString();
}

} // namespace

// The sizes count bytes, not characters: type "a/b" and body "hi" give "DSSEv1 3 a/b 2 hi".
std::string Pae(std::string_view type, std::string_view body) {
  std::string out = "DSSEv1 ";
  out += std::to_string(type.size());
  out += ' ';
  out += type;
  out += ' ';
  out += std::to_string(body.size());
  out += ' ';
  out += body;
  return out;
}

std::string CanonicalJson(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

std::string Base64(std::string_view bytes) {
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()))
      .toBase64()
      .toStdString();
}

std::optional<std::string> FromBase64(std::string_view text) {
  // Without the abort flag Qt skips characters outside the alphabet, and damaged text would decode
  // to other bytes instead of giving std::nullopt.
  const auto decoded = QByteArray::fromBase64Encoding(
      QByteArray(text.data(), static_cast<qsizetype>(text.size())),
      QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded)
    return std::nullopt;
  return decoded.decoded.toStdString();
}

std::string EnvelopeText(const Envelope& envelope) {
  QJsonObject out;
  out["payload"] = Q(Base64(envelope.payload));
  out["payloadType"] = Q(envelope.payloadType);
  QJsonArray signatures;
  for (const Signature& s : envelope.signatures) {
    QJsonObject one;
    one["keyid"] = Q(s.keyid);
    one["sig"] = Q(Base64(s.sig));
    signatures.append(one);
  }
  out["signatures"] = signatures;
  return CanonicalJson(out) + "\r\n";
}

ReadEnvelopeResult ReadEnvelope(std::string_view text) {
  ReadEnvelopeResult out;
  // Returns a copy of the outer result, whose envelope is still unset, so a failed read hands out
  // no half-filled envelope.
  auto fail = [&](ReadProblem problem, std::string why) {
    out.problem = problem;
    out.why = std::move(why);
    return out;
  };
  // One line: anything after it but blank space is no part of the file.
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(
      QByteArray(text.data(), static_cast<qsizetype>(text.size())), &error);
  if (error.error != QJsonParseError::NoError)
    return fail(ReadProblem::Damaged,
                "not JSON (" + error.errorString().toStdString() + " at byte " +
                    std::to_string(error.offset) + ")");
  if (!document.isObject())
    return fail(ReadProblem::Foreign, "not a DSSE envelope");
  const QJsonObject object = document.object();
  // One of the two keys is enough to count as an envelope: {"payload":"x"} goes on to be Damaged,
  // while {} is Foreign.
  if (!object.contains("payload") && !object.contains("payloadType"))
    return fail(ReadProblem::Foreign, "not a DSSE envelope");
  if (!object.value("payload").isString() ||
      !object.value("payloadType").isString() ||
      !object.value("signatures").isArray())
    return fail(ReadProblem::Damaged, "the envelope lacks a part");
  // Checked before any base64 is decoded, so another payload type is Foreign even when its payload
  // is mangled.
  if (S(object.value("payloadType")) != kPayloadType)
    return fail(ReadProblem::Foreign, "its payload is " +
                                          S(object.value("payloadType")) +
                                          ", not an in-toto statement");
  Envelope envelope;
  envelope.payloadType = S(object.value("payloadType"));
  const std::optional<std::string> payload =
      FromBase64(S(object.value("payload")));
  if (!payload)
    return fail(ReadProblem::Damaged, "its payload is not base64");
  envelope.payload = *payload;
  // One bad signature fails the whole read. A missing keyid becomes an empty string, and an empty
  // array is accepted as an unsigned envelope.
  for (const QJsonValue& value : object.value("signatures").toArray()) {
    const QJsonObject one = value.toObject();
    const std::optional<std::string> sig = FromBase64(S(one.value("sig")));
    if (!value.isObject() || !one.value("sig").isString() || !sig)
      return fail(ReadProblem::Damaged, "a signature is mangled");
    envelope.signatures.push_back({S(one.value("keyid")), *sig});
  }
  out.envelope = std::move(envelope);
  return out;
}

} // namespace kelt::provenance
