// Structure-aware fuzz target for the parts of office documents: the input is the XML of one
// part (with the repeat header of FuzzPack.h, so that a small input can stand for a part
// that inflates to megabytes); the target deflates it into a valid archive with the other
// parts the format needs and reads the archive as the program does: the document
// information of DOCX, ODT and EPUB files, and the cells of XLSX and ODS files (what the
// file list's import reads); a web page's information is read from the text as it stands.
// Each read stays within the file's budget (FuzzBudget.h); a sheet's load may hold its
// table beside it (twice the memory of its cells and texts, as a streamed read finds
// them) and take a second of CPU for each 100 MB of that. A table larger than TableLimit
// is not loaded: it would be read, by design, as far as the free memory allows.
// Kind (first byte, modulo the number of parts): which part the XML is.
// fuzz-link: fileinfo
// fuzz-max-len: 262144
// fuzz-replay-mutations: 100
#include <algorithm>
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

// The largest table the target loads.
constexpr int64_t TableLimit = int64_t(256) << 20;

// What the table of a sheet holds in memory (rows, every row as wide as the widest, texts),
// as a streamed read of its cells finds it; more than TableLimit when it would be larger.
template <class TSheet>
int64_t TableBytes(const std::string& Path) {
  TSheet Doc;
  int64_t Rows = 0, Width = 0, Text = 0, Bytes = 0;
  Doc.ReadCells(Path, [&](int32_t Row, int32_t Column, std::string& Cell) {
    Rows = std::max<int64_t>(Rows, Row + 1);
    Width = std::max<int64_t>(Width, Column + 1);
    Text += int64_t(Cell.size()) + 32;
    Bytes = Rows * 48 + std::min<int64_t>(Rows * Width, TDocBaseSpreadsheetMinimal::MaxReadCells) * 32 + Text;
    return Bytes <= TableLimit;
  });
  return Bytes;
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
  const int64_t Table = Ext == "xlsx" ? TableBytes<TDocXLSXMinimal>(Path)
                      : Ext == "ods"  ? TableBytes<TDocODSMinimal>(Path)
                                      : 0;
  if (Table > TableLimit) return 0;
  {
    fuzzbudget::TFileBudget Budget(File.size(), size_t(2 * Table), double(Table) / 1e8);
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
