// SHA-256 digests: the published test vectors, a file across the block
// boundary of the reader, and a file that cannot be read.
#include "core/Sha256.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace kelt {
namespace {

TEST(Sha256, GivesThePublishedDigestsOfBytesAndFiles) {
  EXPECT_EQ(Sha256Hex(""),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // A million 'a's: longer than one block of the file reader.
  const std::string million(1'000'000, 'a');
  const std::string expected =
      "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";
  EXPECT_EQ(Sha256Hex(million), expected);
  test::TempDir dir;
  const std::string path = dir.Write("a.bin", million + million);
  EXPECT_EQ(FileSha256Hex(path), Sha256Hex(million + million));
  EXPECT_EQ(FileSha256Hex(dir / "missing"), std::nullopt);
  EXPECT_EQ(FileSha256Hex(dir.Path()), std::nullopt); // a directory
}

} // namespace
} // namespace kelt
