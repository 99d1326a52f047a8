#include "ZelAudioInfoAPE.h"

#include <gtest/gtest.h>

#include "FileInfoTestUtil.h"
#include "ZelBasic.h"

using namespace fitest;

namespace {

struct TItem {
  std::string key, value;
  uint32_t kind = 0;  // 0 text, 1 binary, 2 external, 3 reserved
};

std::string Item(const TItem& it) {
  return LE32(uint32_t(it.value.size())) + LE32(it.kind << 1) + it.key + std::string(1, '\0') + it.value;
}

// Audio bytes, the items, the footer and, when id3v1, a 128-byte ID3v1 block.
constexpr int64_t kAuto = INT64_MIN;

std::string Footer(uint32_t version, uint32_t tagSize, int32_t itemCount) {
  return "APETAGEX" + LE32(version) + LE32(tagSize) + LE32(uint32_t(itemCount)) + LE32(0) + std::string(8, '\0');
}

std::string TagFile(const std::vector<TItem>& items, uint32_t version = 2000, bool id3v1 = false,
                    int64_t itemCount = kAuto, int64_t tagSize = kAuto) {
  std::string body;
  for (const auto& it : items) body += Item(it);
  std::string r(300, 'a');
  r += body;
  r += Footer(version, tagSize != kAuto ? uint32_t(tagSize) : uint32_t(body.size() + 32),
              int32_t(itemCount != kAuto ? itemCount : int64_t(items.size())));
  if (id3v1) r += "TAG" + std::string(125, ' ');
  return r;
}

class APETag : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetNumberFormat();
    SetNumberFormat({'.', ","});
  }
  void TearDown() override { SetNumberFormat(saved_); }
  int32_t Read(const std::string& bytes) {
    TMemoryReadStream s(bytes);
    s.SetPosition(7);
    const int32_t status = tag.ReadFromStream(s);
    EXPECT_EQ(s.Position(), 7) << "the position is restored";
    return status;
  }
  TAPEv2Tag tag;
  TNumberFormat saved_;
};

}  // namespace

TEST_F(APETag, EightFieldsFromAVersion2Tag) {
  const std::vector<TItem> items = {{"Title", "T\xC3\xA4tel"}, {"artist", "Art"},   {"ALBUM", "Alb"},
                                    {"Track", "3/12"},         {"Year", "1999"},    {"Genre", "Rock"},
                                    {"Comment", "c  \r\n"},    {"DiscNumber", "2"}, {"Other", "x"}};
  for (bool id3v1 : {false, true}) {
    SCOPED_TRACE(id3v1);
    ASSERT_EQ(Read(TagFile(items, 2000, id3v1)), apeOK);
    EXPECT_TRUE(tag.Exists);
    EXPECT_EQ(tag.Version, 2000);
    EXPECT_EQ(tag.FrameCount(), 9);
    EXPECT_EQ(tag.Title, "T\xC3\xA4tel");
    EXPECT_EQ(tag.Artist, "Art");
    EXPECT_EQ(tag.Album, "Alb");
    EXPECT_EQ(tag.Track, "3/12");
    EXPECT_EQ(tag.Year, "1999");
    EXPECT_EQ(tag.Genre, "Rock");
    EXPECT_EQ(tag.Comment, "c");
    EXPECT_EQ(tag.DiscNumber, "2");
    EXPECT_EQ(tag.Frames[8]->Name, "Other");
    EXPECT_EQ(tag.Frames[8]->Index, 8);
    EXPECT_EQ(tag.Frames[8]->Owner, &tag);
  }
}

TEST_F(APETag, StatusValues) {
  const std::vector<TItem> one = {{"Title", "x"}};
  EXPECT_EQ(Read(std::string(100, 'a')), apeNoTag);
  EXPECT_EQ(Read("short"), apeNoTag);
  EXPECT_EQ(Read(TagFile(one, 3000)), apeUnknownVersion);
  EXPECT_TRUE(tag.Title.empty());
  // No items: the walk completes but nothing exists.
  EXPECT_EQ(Read(TagFile({}, 2000)), apeOK);
  EXPECT_FALSE(tag.Exists);
  EXPECT_EQ(Read(TagFile(one, 2000, false, -5)), apeOK);  // a negative count
  EXPECT_FALSE(tag.Exists);
  // A value larger than the tag: the walk stops, earlier items stay, no fields.
  std::string items = Item({"Title", "first"}) + LE32(1000) + LE32(0) + "Artist" + '\0' + "abc";
  EXPECT_EQ(Read(std::string(50, 'a') + items + Footer(2000, uint32_t(items.size() + 32), 2)), apeItemTooLarge);
  ASSERT_EQ(tag.FrameCount(), 1);
  EXPECT_EQ(tag.Frames[0]->GetText(), "first");
  EXPECT_TRUE(tag.Title.empty());
  // A failing read.
  TFailingStream failing(TagFile(one), 40);
  EXPECT_EQ(tag.ReadFromStream(failing), apeReadFailed);
  // A second read leaves nothing of the first.
  EXPECT_EQ(Read(TagFile(one)), apeOK);
  EXPECT_EQ(Read(std::string(100, 'a')), apeNoTag);
  EXPECT_TRUE(tag.Title.empty());
  EXPECT_EQ(tag.FrameCount(), 0);
}

TEST_F(APETag, HugeClaimsAllocateNothingBeyondTheStream) {
  // The footer claims a 4 GiB tag in a file of a few hundred bytes.
  EXPECT_EQ(Read(TagFile({{"Title", "x"}}, 2000, false, kAuto, 0xFFFFFFFFu)), apeReadFailed);
  EXPECT_EQ(tag.FrameCount(), 0);
  // An item claims 45 bytes (within the tag size) where 35 are left: a failed
  // read, and no frame is made for it.
  const std::string items = LE32(45) + LE32(0) + "Title" + '\0' + "abc";
  EXPECT_EQ(Read(items + Footer(2000, uint32_t(items.size() + 32), 1)), apeReadFailed);
  EXPECT_EQ(tag.FrameCount(), 0);
  EXPECT_TRUE(tag.Title.empty());
}

TEST_F(APETag, KeysValuesAndKinds) {
  // The same key twice: the later item wins. Binary, external and reserved items.
  std::string binary(12345, '\x01');
  ASSERT_EQ(Read(TagFile({{"Title", "one"},
                          {"TITLE", "two"},
                          {"Cover Art (Front)", binary, 1},
                          {"Link", "http://x", 2},
                          {"Res", "r", 3},
                          {"Genre", std::string("Jazz\0\0\0", 7)},
                          {"Bad\xE4Key", "v"},
                          {"Comment", std::string("a\0b", 3)}})),
            apeOK);
  EXPECT_EQ(tag.Title, "two");
  EXPECT_EQ(tag.Genre, "Jazz");
  EXPECT_EQ(tag.Comment, std::string("a\0b", 3)) << "zero bytes inside stay";
  ASSERT_EQ(tag.FrameCount(), 5) << "external, reserved and undecodable keys are not stored";
  EXPECT_EQ(tag.Frames[2]->FrameType, 2);
  EXPECT_EQ(tag.Frames[2]->GetText(), "BINARY 12.056 KB");
  EXPECT_EQ(tag.Frames[4]->Name, "Comment");
  // Size texts by digits.
  TAPEv2Frame f(&tag);
  f.FrameType = 2;
  for (auto [n, text] : std::initializer_list<std::pair<size_t, const char*>>{
           {999, "BINARY 999 Byte"}, {1000, "BINARY 0.977 KB"}, {1048576, "BINARY 1.000 MB"}}) {
    f.Data.assign(n, 'x');
    EXPECT_EQ(f.GetText(), text);
  }
  SetNumberFormat({',', "."});
  f.Data.assign(1000, 'x');
  EXPECT_EQ(f.GetText(), "BINARY 0,977 KB");
  // A text value that is no UTF-8 reads empty; SetText makes a text frame.
  f.FrameType = 1;
  f.Data = "\xE4\xF6";
  EXPECT_EQ(f.GetText(), "");
  EXPECT_EQ(f.GetAnsiText(), "BINARY 2 Byte");
  EXPECT_TRUE(f.SetText("neu"));
  EXPECT_EQ(f.Data, "neu");
  EXPECT_EQ(f.FrameType, 1);
}

TEST_F(APETag, Version1TextsPassThroughTheDefaultCodePage) {
  ASSERT_EQ(Read(TagFile({{"Title", "Caf\xC3\xA9  "}, {"Artist", "\xE4\xF6\xFC"}, {"Pic", "\xFF\xFE", 1}}, 1000)),
            apeOK);
  EXPECT_EQ(tag.Title, "Caf\xC3\xA9");
  EXPECT_EQ(tag.Frames[0]->Data, "Caf\xC3\xA9") << "converted: trailing blanks gone";
  // No UTF-8: the value becomes the binary size text.
  EXPECT_EQ(tag.Artist, "BINARY 3 Byte");
  EXPECT_EQ(tag.Frames[2]->FrameType, 2);
  // Version 2000 stores the values as they are.
  ASSERT_EQ(Read(TagFile({{"Title", "Caf\xC3\xA9  "}, {"Artist", "\xE4\xF6\xFC"}}, 2000)), apeOK);
  EXPECT_EQ(tag.Frames[0]->Data, "Caf\xC3\xA9  ");
  EXPECT_EQ(tag.Artist, "");
}

TEST(APETagUnit, HasNoC1Bytes) {
  EXPECT_TRUE(HasNoC1Bytes(""));
  EXPECT_TRUE(HasNoC1Bytes("abc\x7E\xA0\xC3\xA4"));
  EXPECT_FALSE(HasNoC1Bytes("a\x7F"));
  EXPECT_FALSE(HasNoC1Bytes("\x9F"));
  EXPECT_FALSE(HasNoC1Bytes("\xC2\x80"));
}
