// The committed sample PDFs of tools/make_document_fixtures.sh against what the
// independent readers say of them: the values in manifest.tsv, and pdfinfo
// itself again when it is installed.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "Judges.h"
#include "RunCommand.h"
#include "ZelDocumentInfo.h"
#include "ZelDocumentInfoPDF.h"
#include "Judges.h"

namespace {

const std::string kDir = std::string(LEXAVO_FIXTURES) + "/fileinfo/documents/";

using TValues = std::map<std::string, std::string>;  // key -> value
// file -> judge -> values
std::map<std::string, std::map<std::string, TValues>> Manifest() {
  std::map<std::string, std::map<std::string, TValues>> m;
  std::ifstream in(kDir + "manifest.tsv");
  std::string line;
  while (std::getline(in, line)) {
    std::stringstream ss(line);
    std::string file, judge, key, value;
    std::getline(ss, file, '\t');
    std::getline(ss, judge, '\t');
    std::getline(ss, key, '\t');
    std::getline(ss, value);
    m[file][judge][key] = value;
  }
  return m;
}

std::string Get(const TValues& v, const std::string& key) {
  const auto it = v.find(key);
  return it == v.end() ? std::string() : it->second;
}

void CompareWithPdfinfo(const std::string& file, const TValues& judged) {
  TDocumentInfoPDF pdf;
  ASSERT_TRUE(pdf.ReadFromFile(kDir + file));
  EXPECT_EQ(std::to_string(pdf.PageCount()), Get(judged, "Pages")) << file;
  EXPECT_EQ(pdf.PDFVersion(), Get(judged, "PDF version")) << file;
  // pdfinfo reads /Info only; what it lacks, xmp.pdf supplies from XMP (judged below).
  const bool fromXMP = file == "xmp.pdf";
  if (!fromXMP || !Get(judged, "Title").empty()) { EXPECT_EQ(pdf.MetaTitle(), Get(judged, "Title")) << file; }
  if (!fromXMP || !Get(judged, "Author").empty()) { EXPECT_EQ(pdf.MetaAuthor(), Get(judged, "Author")) << file; }
  EXPECT_EQ(pdf.MetaCreatedWith(), Get(judged, "Producer")) << file;
  // pdfinfo names /Creator; without one, our creator may come from XMP.
  if (!Get(judged, "Creator").empty()) { EXPECT_EQ(pdf.MetaApplication(), Get(judged, "Creator")) << file; }
  // The facade gives the same values.
  TDocumentInfo info(kDir + file);
  EXPECT_EQ(info.PageCount(), pdf.PageCount()) << file;
  EXPECT_EQ(info.MetaTitle(), pdf.MetaTitle()) << file;
  EXPECT_EQ(info.Format(), difPDF) << file;
}

// An RTF whose title and keywords lie outside Windows-1252, with escaped braces
// and backslash: as LibreOffice reads it back.
TEST(DocumentFixtures, RTFEscapesAsLibreOfficeReadsThem) {
  const TValues judged = Manifest()["libreoffice_unicode.rtf"]["libreoffice"];
  ASSERT_FALSE(Get(judged, "Title").empty());
  TDocumentInfo info;
  ASSERT_TRUE(info.ReadFromFile(kDir + "libreoffice_unicode.rtf"));
  EXPECT_EQ(info.MetaTitle(), Get(judged, "Title"));
  EXPECT_EQ(info.MetaKeywords(), Get(judged, "Keywords"));
}

TEST(DocumentFixtures, EncryptedWithUserPasswordGivesNoStrings) {
  const TValues judged = Manifest()["encrypted_user_password.pdf"]["pdfinfo-upw"];
  ASSERT_FALSE(judged.empty());
  TDocumentInfoPDF pdf;
  ASSERT_TRUE(pdf.ReadFromFile(kDir + "encrypted_user_password.pdf"));
  EXPECT_TRUE(pdf.Encrypted());
  EXPECT_FALSE(pdf.StringsDecrypted());
  // Without the password the strings cannot be had: empty, never cipher bytes.
  for (const std::string* s : {&pdf.MetaTitle(), &pdf.MetaAuthor(), &pdf.MetaCreatedWith(), &pdf.MetaApplication(),
                               &pdf.MetaSubject(), &pdf.MetaKeywords()})
    EXPECT_EQ(*s, "");
  EXPECT_EQ(pdf.MetaCreated(), "0000-00-00 00:00:00");
  // What needs no decryption is read as pdfinfo reads it with the password.
  EXPECT_EQ(std::to_string(pdf.PageCount()), Get(judged, "Pages"));
  EXPECT_EQ(pdf.PDFVersion(), Get(judged, "PDF version"));
}

TEST(DocumentFixtures, EncryptedWithEmptyUserPasswordAreDecrypted) {
  for (const char* file : {"encrypted_rc4_40.pdf", "encrypted_rc4_128.pdf", "encrypted_aes_128.pdf",
                           "encrypted_aes_256.pdf", "encrypted_aes_256_objstm.pdf", "libreoffice_encrypted.pdf"}) {
    TDocumentInfoPDF pdf;
    ASSERT_TRUE(pdf.ReadFromFile(kDir + file)) << file;
    EXPECT_TRUE(pdf.Encrypted()) << file;
    EXPECT_TRUE(pdf.StringsDecrypted()) << file;
    EXPECT_EQ(pdf.MetaTitle(), "LibreOffice Title") << file;
  }
}

// Encrypted files whose /V and /R do not belong together (made from the qpdf
// fixtures by changing one digit of the encryption dictionary): no string is
// decrypted with a guessed method, so none comes out as cipher bytes. Where we
// give the strings up, one of the judges fails too: pdfinfo shows no clear
// title, or qpdf finds fault with the dictionary or the password; where we
// decrypt, pdfinfo gives the same title.
TEST(DocumentFixtures, EncryptionWithContradictoryVersionAndRevision) {
  struct Case {
    const char* file;
    const char* from;
    const char* to;
    bool decrypted;
  } cases[] = {
      {"encrypted_aes_256.pdf", "/V 5", "/V 2", false},  // revision 6 with RC4
      {"encrypted_aes_256.pdf", "/V 5", "/V 1", false},
      {"encrypted_aes_256.pdf", "/V 5", "/V 4", false},
      {"encrypted_aes_256.pdf", "/V 5", "/V 3", false},  // unpublished method
      {"encrypted_aes_256.pdf", "/R 6", "/R 4", false},
      {"encrypted_aes_256.pdf", "/R 6", "/R 7", false},
      {"encrypted_aes_128.pdf", "/R 4", "/R 3", false},  // crypt filters with revision 3
      {"encrypted_aes_128.pdf", "/R 4", "/R 6", false},
      {"encrypted_aes_128.pdf", "/V 4", "/V 2", false},  // AES strings taken for RC4
      {"encrypted_aes_128.pdf", "/V 4", "/V 5", false},
      {"encrypted_rc4_128.pdf", "/V 2", "/V 5", false},
      {"encrypted_rc4_128.pdf", "/R 3", "/R 4", false},
      {"encrypted_rc4_128.pdf", "/R 3", "/R 5", false},
      {"encrypted_rc4_40.pdf", "/V 1", "/V 4", false},
      {"encrypted_rc4_40.pdf", "/V 1", "/V 2", true},    // revision 2 keys are 40 bits
      {"encrypted_rc4_128.pdf", "", "", true},
      {"encrypted_aes_128.pdf", "", "", true},
      {"encrypted_aes_256.pdf", "", "", true},
  };
  const bool judges = JudgeAtHand("pdfinfo") && JudgeAtHand("qpdf");
  const std::string dir = ::testing::TempDir();
  int n = 0;
  for (const Case& c : cases) {
    std::ifstream in(kDir + c.file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string what = std::string(c.file) + " " + c.from + " -> " + c.to;
    if (*c.from) {
      const size_t dict = bytes.find("/Filter /Standard");
      ASSERT_NE(dict, std::string::npos) << what;
      const size_t at = bytes.find(c.from, dict);
      ASSERT_NE(at, std::string::npos) << what;
      bytes.replace(at, std::string(c.from).size(), c.to);
    }
    const std::string path = dir + "/lexavo_crypt_" + std::to_string(n++) + ".pdf";
    std::ofstream(path, std::ios::binary) << bytes;
    TDocumentInfoPDF pdf;
    ASSERT_TRUE(pdf.ReadFromFile(path)) << what;
    EXPECT_TRUE(pdf.Encrypted()) << what;
    EXPECT_EQ(pdf.StringsDecrypted(), c.decrypted) << what;
    EXPECT_EQ(pdf.MetaTitle(), c.decrypted ? "LibreOffice Title" : "") << what;
    EXPECT_EQ(pdf.MetaCreatedWith() == "", !c.decrypted) << what;
    if (judges) {
      std::string info, qpdf;
      RunCommand("pdfinfo '" + path + "' 2>/dev/null", &info);
      const bool pdfinfoClear = info.find("Title:           LibreOffice Title\n") != std::string::npos;
      RunCommand("qpdf --show-encryption '" + path + "' 2>&1", &qpdf);
      const bool qpdfFault = qpdf.find("User password = \n") == std::string::npos ||
                             qpdf.find(path) != std::string::npos;
      if (c.decrypted) {
        EXPECT_TRUE(pdfinfoClear) << what << "\n" << info;
      } else {
        EXPECT_TRUE(!pdfinfoClear || qpdfFault) << what << "\n" << info << qpdf;
      }
    }
    std::remove(path.c_str());
  }
}

TEST(DocumentFixtures, PDFsAsPdfinfoSaysInManifest) {
  const auto m = Manifest();
  ASSERT_GE(m.size(), 7u);
  for (const auto& [file, judges] : m)
    if (judges.count("pdfinfo")) CompareWithPdfinfo(file, judges.at("pdfinfo"));
}

TEST(DocumentFixtures, PDFsAsPdfinfoSaysNow) {
  REQUIRE_JUDGE("pdfinfo");
  for (const auto& [file, judges] : Manifest()) {
    if (!judges.count("pdfinfo")) continue;
    std::string out;
    RunCommand("pdfinfo '" + kDir + file + "' 2>/dev/null", &out);
    TValues v;
    std::stringstream ss(out);
    std::string line;
    while (std::getline(ss, line)) {
      const size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(' '));
      v[line.substr(0, colon)] = value;
    }
    CompareWithPdfinfo(file, v);
  }
}

TEST(DocumentFixtures, XMPAsExiftoolSays) {
  const TValues x = Manifest()["xmp.pdf"]["exiftool"];
  TDocumentInfoPDF pdf;
  ASSERT_TRUE(pdf.ReadFromFile(kDir + "xmp.pdf"));
  EXPECT_EQ(pdf.MetaTitle(), Get(x, "Title"));
  EXPECT_EQ(pdf.MetaAuthor(), Get(x, "Creator"));
  EXPECT_EQ(pdf.MetaApplication(), Get(x, "CreatorTool"));
  EXPECT_EQ(pdf.MetaKeywords(), Get(x, "Keywords"));
  // exiftool writes "2022:07:08 09:10:11+02:00"; ours is the date text without zone.
  std::string date = Get(x, "CreateDate").substr(0, 19);
  date[4] = date[7] = '-';
  EXPECT_EQ(pdf.MetaCreated(), date);
  EXPECT_EQ(pdf.MetaCreatedWith(), "Fixture Producer");  // /Info wins over XMP
  // A Flate-compressed packet, beside an /Info dictionary in an object stream:
  // XMP gives what /Info lacks.
  const TValues y = Manifest()["objstm.pdf"]["exiftool"];
  TDocumentInfoPDF objstm;
  ASSERT_TRUE(objstm.ReadFromFile(kDir + "objstm.pdf"));
  ASSERT_FALSE(Get(y, "Keywords").empty());
  EXPECT_EQ(objstm.MetaKeywords(), Get(y, "Keywords"));
  EXPECT_EQ(objstm.MetaApplication(), "LaTeX with hyperref");  // /Info wins over XMP
}

// Word-processor files made by LibreOffice from one page: our fields against
// exiftool's names for them.
TEST(DocumentFixtures, DocumentsAsExiftoolSays) {
  const auto m = Manifest();
  struct Field {
    const char* file;
    const char* key;
    std::string (*ours)(const TDocumentInfo&);
  };
  static const Field fields[] = {
      {"libreoffice.docx", "Title", [](const TDocumentInfo& i) { return i.MetaTitle(); }},
      {"libreoffice.docx", "Creator", [](const TDocumentInfo& i) { return i.MetaAuthor(); }},
      {"libreoffice.docx", "Application", [](const TDocumentInfo& i) { return i.MetaApplication(); }},
      {"libreoffice.docx", "Pages", [](const TDocumentInfo& i) { return std::to_string(i.PageCount()); }},
      {"libreoffice.docx", "Words", [](const TDocumentInfo& i) { return std::to_string(i.WordCount()); }},
      {"libreoffice.docx", "Characters", [](const TDocumentInfo& i) { return std::to_string(i.CharCountWithoutSpaces()); }},
      {"libreoffice.docx", "CharactersWithSpaces", [](const TDocumentInfo& i) { return std::to_string(i.CharCountWithSpaces()); }},
      {"libreoffice.docx", "Paragraphs", [](const TDocumentInfo& i) { return std::to_string(i.ParagraphCount()); }},
      {"libreoffice.docx", "RevisionNumber", [](const TDocumentInfo& i) { return std::to_string(i.Revision()); }},
      {"libreoffice.odt", "Title", [](const TDocumentInfo& i) { return i.MetaTitle(); }},
      {"libreoffice.odt", "Keyword", [](const TDocumentInfo& i) { return i.MetaKeywords(); }},
      {"libreoffice.odt", "Generator", [](const TDocumentInfo& i) { return i.MetaCreatedWith(); }},
      {"libreoffice.odt", "Document-statisticPage-count", [](const TDocumentInfo& i) { return std::to_string(i.PageCount()); }},
      {"libreoffice.odt", "Document-statisticParagraph-count", [](const TDocumentInfo& i) { return std::to_string(i.ParagraphCount()); }},
      {"libreoffice.odt", "Document-statisticWord-count", [](const TDocumentInfo& i) { return std::to_string(i.WordCount()); }},
      {"libreoffice.odt", "Document-statisticCharacter-count", [](const TDocumentInfo& i) { return std::to_string(i.CharCountWithSpaces()); }},
      {"libreoffice.odt", "Document-statisticNon-whitespace-character-count", [](const TDocumentInfo& i) { return std::to_string(i.CharCountWithoutSpaces()); }},
      {"libreoffice.rtf", "Title", [](const TDocumentInfo& i) { return i.MetaTitle(); }},
      {"libreoffice.rtf", "Keywords", [](const TDocumentInfo& i) { return i.MetaKeywords(); }},
      {"libreoffice_unicode.rtf", "Keywords", [](const TDocumentInfo& i) { return i.MetaKeywords(); }},
      {"libreoffice.epub", "Title", [](const TDocumentInfo& i) { return i.MetaTitle(); }},
      {"libreoffice.epub", "Creator", [](const TDocumentInfo& i) { return i.MetaAuthor(); }},
      {"libreoffice.epub", "Language", [](const TDocumentInfo& i) { return i.Language(); }},
      {"page.html", "Title", [](const TDocumentInfo& i) { return i.MetaTitle(); }},
      {"page.html", "Author", [](const TDocumentInfo& i) { return i.MetaAuthor(); }},
      {"page.html", "Keywords", [](const TDocumentInfo& i) { return i.MetaKeywords(); }},
  };
  std::map<std::string, TDocumentInfo> read;
  for (const Field& f : fields) {
    auto it = read.find(f.file);
    if (it == read.end()) {
      it = read.try_emplace(f.file).first;
      EXPECT_TRUE(it->second.ReadFromFile(kDir + f.file)) << f.file << " " << it->second.Error();
    }
    const auto judged = m.find(f.file);
    ASSERT_NE(judged, m.end()) << f.file;
    const TValues& v = judged->second.at("exiftool");
    ASSERT_TRUE(v.count(f.key)) << f.file << " " << f.key;
    EXPECT_EQ(f.ours(it->second), v.at(f.key)) << f.file << " " << f.key;
  }
}

}  // namespace
