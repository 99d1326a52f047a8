// Structure-aware fuzz target for the parts of office documents: the input is the XML of one
// part (with the repeat header of FuzzPack.h, so that a small input can stand for a part
// that inflates to megabytes); the target deflates it into a valid archive with the other
// parts the format needs and reads the archive as the program does: the document
// information of DOCX, ODT and EPUB files, and the cells of XLSX and ODS files (what the
// file list's import reads); a web page's information is read from the text as it stands.
// Each read stays within the file's budget (FuzzBudget.h).
// Kind (first byte, modulo the number of parts): which part the XML is.
// fuzz-link: fileinfo
// fuzz-max-len: 262144
// fuzz-replay-mutations: 100
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzBudget.h"
#include "FuzzFile.h"
#include "FuzzPack.h"
#include "ZelDocODSMinimal.h"
#include "ZelDocXLSXMinimal.h"
#include "ZelDocumentInfo.h"

namespace {

using fuzzpack::TZipEntry;

const char* const kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"xml\" "
    "ContentType=\"application/xml\"/></Types>";
const char* const kCore =
    "<?xml version=\"1.0\"?><cp:coreProperties "
    "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>T</dc:title></cp:coreProperties>";
const char* const kApp = "<?xml version=\"1.0\"?><Properties><Application>A</Application><Pages>1</Pages></Properties>";
const char* const kContainer =
    "<?xml version=\"1.0\"?><container version=\"1.0\" "
    "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile full-path=\"content.opf\" "
    "media-type=\"application/oebps-package+xml\"/></rootfiles></container>";
const char* const kOpf =
    "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\"><metadata "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>T</dc:title></metadata></package>";
const char* const kSheet =
    "<?xml version=\"1.0\"?><worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData>"
    "</worksheet>";
const char* const kStrings = "<?xml version=\"1.0\"?><sst><si><t>a</t></si></sst>";

enum TKind {
  kDocxCore,
  kDocxApp,
  kOdtMeta,
  kEpubContainer,
  kEpubPackage,
  kXlsxStrings,
  kXlsxSheet,
  kOdsContent,
  kHtml,
  kKinds
};

// The archive with Part in place of the default of its kind.
std::string Archive(int Kind, const std::string& Part, std::string& Ext) {
  auto Pick = [&](int K, const char* Default) { return Kind == K ? Part : std::string(Default); };
  switch (Kind) {
    case kDocxCore:
    case kDocxApp:
      Ext = "docx";
      return fuzzpack::ZipArchive({{"[Content_Types].xml", kContentTypes},
                                   {"docProps/core.xml", Pick(kDocxCore, kCore)},
                                   {"docProps/app.xml", Pick(kDocxApp, kApp)}});
    case kOdtMeta:
      Ext = "odt";
      return fuzzpack::ZipArchive({{"mimetype", "application/vnd.oasis.opendocument.text", true},
                                   {"meta.xml", Part}});
    case kEpubContainer:
    case kEpubPackage:
      Ext = "epub";
      return fuzzpack::ZipArchive({{"mimetype", "application/epub+zip", true},
                                   {"META-INF/container.xml", Pick(kEpubContainer, kContainer)},
                                   {"content.opf", Pick(kEpubPackage, kOpf)}});
    case kXlsxStrings:
    case kXlsxSheet:
      Ext = "xlsx";
      return fuzzpack::ZipArchive({{"[Content_Types].xml", kContentTypes},
                                   {"xl/sharedStrings.xml", Pick(kXlsxStrings, kStrings)},
                                   {"xl/worksheets/sheet1.xml", Pick(kXlsxSheet, kSheet)}});
    case kHtml:
      Ext = "html";  // a web page is read as it stands
      return Part;
    default:
      Ext = "ods";
      return fuzzpack::ZipArchive({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", true},
                                   {"content.xml", Part}});
  }
}

const char* const kNames[] = {"DOCX core.xml", "DOCX app.xml", "ODT meta.xml", "EPUB container.xml",
                              "EPUB package",  "XLSX sharedStrings.xml", "XLSX sheet1.xml", "ODS content.xml",
                              "web page"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const fuzzpack::TInput In = fuzzpack::Unpack(Data, Size);
  if (!In.Valid) return 0;
  const int Kind = In.Kind % kKinds;
  std::string Ext;
  const std::string File = Archive(Kind, In.Text, Ext);
  const std::string Path = fuzzfile::Scratch().Write(Ext, reinterpret_cast<const uint8_t*>(File.data()), File.size());
  {
    fuzzbudget::TFileBudget Budget(File.size());
    if (Ext == "xlsx") {
      TDocXLSXMinimal Doc;
      (void)Doc.LoadFromFile(Path);
    } else if (Ext == "ods") {
      TDocODSMinimal Doc;
      (void)Doc.LoadFromFile(Path);
    } else {
      TDocumentInfo Info;
      (void)Info.ReadFromFile(Path);
    }
    Budget.Check(kNames[Kind]);
  }
  return 0;
}
