// The envelope's signature and the facts' SHA-256 text: what must verify
// and what must not, and records written before digests were kept.
#include "provenance/Envelope.h"
#include "provenance/SigningKey.h"
#include "provenance/StatementFile.h"
#include "record/StepFacts.h"

#include <gtest/gtest.h>

namespace kelt::provenance {
namespace {

// A row sets at most one of the three changes, so a failing row points to the one part the
// signature did not cover. The name becomes part of the gtest name, so it must be unique and hold
// only letters, digits and underscores.
struct SignatureCase {
  const char* name;
  bool otherKey;
  bool changePayload;
  bool changeType;
  bool verifies;
};

class SignatureTest : public ::testing::TestWithParam<SignatureCase> {};

// Signs a statement with one fresh key, reads the envelope back from its file text, applies the
// row's change to copies of payload and type, and checks the untouched signature against them.
TEST_P(SignatureTest, VerifiesOnlyTheSignedBytesWithTheSigningKey) {
  const SignatureCase& c = GetParam();
  const std::optional<Key> key = Key::Generate();
  const std::optional<Key> other = Key::Generate();
  ASSERT_TRUE(key && other);
  QJsonObject statement;
  statement["_type"] = "https://in-toto.io/Statement/v1";
  const ReadEnvelopeResult read =
      ReadEnvelope(StatementFileText(statement, &*key));
  // The asserts stop the test here because the lines below dereference the envelope and index its
  // first signature.
  ASSERT_TRUE(read.envelope) << read.why;
  ASSERT_EQ(read.envelope->signatures.size(), 1u);
  EXPECT_EQ(read.envelope->signatures[0].keyid, key->Id());
  std::string payload = read.envelope->payload;
  std::string type = read.envelope->payloadType;
  // Overwriting the last byte keeps the payload's length, so the length written by Pae stays the
  // same and only the content can make the check fail.
  if (c.changePayload)
    payload.back() = ' ';
  if (c.changeType)
    type = "application/json";
  std::string problem;
  // The checker is built from the public PEM text alone, as someone holding no private key would
  // do it.
  const std::optional<Key> checker =
      Key::FromPublicPem((c.otherKey ? *other : *key).PublicPem(), problem);
  ASSERT_TRUE(checker) << problem;
  EXPECT_FALSE(checker->HasPrivate());
  // The signature covers the Pae text, which joins type and payload; checking against the bare
  // payload would miss a changed type.
  EXPECT_EQ(
      checker->Verify(Pae(type, payload), read.envelope->signatures[0].sig),
      c.verifies);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SignatureTest,
    ::testing::Values(SignatureCase{"signing_key", false, false, false, true},
                      SignatureCase{"another_key", true, false, false, false},
                      SignatureCase{"payload_changed", false, true, false,
                                    false},
                      SignatureCase{"type_changed", false, false, true, false}),
    [](const auto& row) { return std::string(row.param.name); });

// A null key gives an envelope with an empty signature list. The members go in as b, a and come
// out as a, b, because QJsonObject keeps its keys sorted; equal statements therefore give equal
// bytes.
TEST(SignatureTest, UnsignedEnvelopeHasNoSignatureAndSameBytesTwice) {
  QJsonObject statement;
  statement["b"] = "2";
  statement["a"] = "1";
  const std::string text = StatementFileText(statement, nullptr);
  EXPECT_EQ(text, StatementFileText(statement, nullptr));
  const ReadEnvelopeResult read = ReadEnvelope(text);
  ASSERT_TRUE(read.envelope);
  EXPECT_TRUE(read.envelope->signatures.empty());
  EXPECT_EQ(read.envelope->payload, "{\"a\":\"1\",\"b\":\"2\"}");
  // Each part follows its own byte count, 1 for "t" and 2 for "ab", so bytes cannot move between
  // type and payload without changing the text.
  EXPECT_EQ(Pae("t", "ab"), "DSSEv1 1 t 2 ab");
}

struct EnvelopeCase {
  const char* name;
  const char* text;
  ReadProblem problem;
};

class EnvelopeReadTest : public ::testing::TestWithParam<EnvelopeCase> {};

TEST_P(EnvelopeReadTest, SaysWhatIsWrong) {
  const ReadEnvelopeResult read = ReadEnvelope(GetParam().text);
  EXPECT_EQ(read.problem, GetParam().problem);
  // An envelope is handed out exactly when no problem is named, so a caller may test either one.
  EXPECT_EQ(read.envelope.has_value(), GetParam().problem == ReadProblem::None);
}

// Text that breaks off, is empty or has a payload that is not base64 counts as Damaged; whole JSON
// of another shape or payload type counts as Foreign. The sound row ends in a line break, which
// the reader must accept.
INSTANTIATE_TEST_SUITE_P(
    Rows, EnvelopeReadTest,
    ::testing::Values(
        EnvelopeCase{"cut_short", "{\"payload\":\"e30=\",\"payl",
                     ReadProblem::Damaged},
        EnvelopeCase{"empty", "", ReadProblem::Damaged},
        EnvelopeCase{"other_json", "{\"a\":1}", ReadProblem::Foreign},
        EnvelopeCase{"other_payload",
                     "{\"payload\":\"e30=\",\"payloadType\":\"text/plain\","
                     "\"signatures\":[]}",
                     ReadProblem::Foreign},
        EnvelopeCase{"bad_base64",
                     "{\"payload\":\"@@@\",\"payloadType\":\"application/"
                     "vnd.in-toto+json\",\"signatures\":[]}",
                     ReadProblem::Damaged},
        EnvelopeCase{"sound",
                     "{\"payload\":\"e30=\",\"payloadType\":\"application/"
                     "vnd.in-toto+json\",\"signatures\":[]}\r\n",
                     ReadProblem::None}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(FactsTextTest, KeepsTheSha256AndReadsRecordsWithoutIt) {
  flow::StepFacts facts;
  flow::FileFacts f;
  f.path = "/p/SCH/A.1";
  f.exists = true;
  f.size = 3;
  f.hash = 0x1234;
  f.sha256 = std::string(64, 'a');
  facts.inputs.push_back(f);
  // The output differs from the input only in its missing digest, so the round trip covers both
  // forms in one record.
  f.sha256.reset();
  facts.outputs.push_back(f);
  const std::optional<flow::StepFacts> back =
      flow::DecodeFacts(flow::EncodeFacts(facts));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->inputs, facts.inputs);
  EXPECT_EQ(back->outputs, facts.outputs);
  // As a record written before SHA-256 digests were kept has it.
  const std::optional<flow::StepFacts> old =
      flow::DecodeFacts("0 1 3 0 0000000000001234 0 10:/p/SCH/A.1 0:\n");
  // In this text, 10: gives the length of the path that follows, and /p/SCH/A.1 has ten
  // characters.
  ASSERT_TRUE(old);
  ASSERT_EQ(old->inputs.size(), 1u);
  EXPECT_EQ(old->inputs[0].hash, 0x1234u);
  EXPECT_FALSE(old->inputs[0].sha256);
  // A malformed digest after the slash refuses the whole text; it is not read as a record without
  // a digest.
  EXPECT_FALSE(
      flow::DecodeFacts("0 1 3 0 0000000000001234/zz 0 10:/p/SCH/A.1 0:\n"));
}

} // namespace
} // namespace kelt::provenance
