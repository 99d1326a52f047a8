// Digests computed while the program's static objects are being constructed: an
// object of this unit, constructed before every object of default priority (the
// hash library's units among them), hashes "abc" by every algorithm id. Every
// table an algorithm reads has to be ready by then.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ZelHash64Funcs.h"

namespace {

struct TEarlyDigests {
  std::map<int32_t, std::string> Digests;
  TEarlyDigests() {
    for (int32_t id : HashAlgorithmIds()) Digests[id] = HashStringById("abc", id, 16);
  }
};

// Priority 101 is the first a program may use: this object is built before every
// static object without a priority, wherever the linker puts the units.
__attribute__((init_priority(101))) const TEarlyDigests gEarly;

TEST(HashStaticInit, DigestsDuringStaticConstructionEqualThoseAfterIt) {
  ASSERT_EQ(gEarly.Digests.size(), HashAlgorithmIds().size());
  for (int32_t id : HashAlgorithmIds()) EXPECT_EQ(gEarly.Digests.at(id), HashStringById("abc", id, 16)) << id;
  // The published values of the two algorithms with tables of their own.
  EXPECT_EQ(gEarly.Digests.at(3001), "F3134348C44FB1B2A277729E2285EBB5CB5E0F29C975BC753B70497C06A4D51D");
  EXPECT_EQ(gEarly.Digests.at(1001),
            "4E2448A4C6F486BB16B6562C73B4020BF3043E3A731BCE721AE1B303D97E6D4C7181EEBDB6C57E277D0E34957114CBD6C797FC9D"
            "95D8B582D225292076D4EEF5");
}

}  // namespace
