// The document writers on the counter's kind of table (item, count, percentage):
// - the plain-text table and CSV on 10^6 rows against Python's csv writer on the same
//   table (run as a subprocess, its own writing time reported), also in a durable variant
//   that flushes its file to disk as the saves here do;
// - XLSX and ODS of 10^6 cells against openpyxl's write-only mode, and against a plain
//   "zip -6" of the same part files.
// Peers that are not installed are skipped.
#include <benchmark/benchmark.h>

#include "RunCommand.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "PlatformFiles.h"
#include "ZelDocCSV.h"
#include "ZelDocODSMinimal.h"
#include "ZelDocTXT.h"
#include "ZelDocXLSXMinimal.h"
#include "ZelZIPObjects.h"
#include "bench_table.h"

namespace {

constexpr int kTextRows = 1000000;      // 10^6 rows of 3 cells
constexpr int kSheetRows = 333334;      // about 10^6 cells

using benchtable::MakeTable;

const TStrArray2D& TextTable() {
  static const TStrArray2D T = MakeTable(kTextRows);
  return T;
}

const TStrArray2D& SheetTable() {
  static const TStrArray2D T = MakeTable(kSheetRows);
  return T;
}

std::string WorkFolder() {
  static TPrivateTempFolder F(GetTempFolder() + "lexavo-docs-bench");
  return F.Path();
}


std::string PeerScript() { return std::string(LEXAVO_SOURCE_DIR) + "/bench/peers/docs_writers_peer.py"; }

// Runs a command; returns its stdout, or sets Ok false.
std::string Run(const std::string& Cmd, bool& Ok) {
  std::string Out;
  Ok = RunCommand(Cmd, &Out) == 0;
  return Out;
}

bool HavePythonModule(const std::string& M) {
  bool Ok;
  Run(PythonJudge() + " -c 'import " + M + "' 2>/dev/null", Ok);
  return Ok;
}

void CounterSpecs(TDocBaseSpreadsheetMinimal& D) {
  D.DynamicCellFormat = true;
  D.ColumnSpecifications()->Add(csDataStr, csWidthDynamic, 0, csAlignDefault);
  D.ColumnSpecifications()->Add(csDataNumber, csWidthDynamic, 0, csAlignDefault);
  D.ColumnSpecifications()->Add(csDataPercentage, csWidthDynamic, 0, csAlignDefault);
}

// ---------------------------------------------------------------------------------------

void BM_DocTXT_AddTable(benchmark::State& State) {
  const auto& T = TextTable();
  for (auto _ : State) {
    TDocTXT D;
    D.SetColumnAlignment(1, TDocTXT::taRightJustify);
    D.SetColumnAlignment(2, TDocTXT::taRightJustify);
    D.AddTable(T);
    benchmark::DoNotOptimize(D.AsText.data());
  }
  State.SetItemsProcessed(State.iterations() * kTextRows);
}
BENCHMARK(BM_DocTXT_AddTable)->Unit(benchmark::kMillisecond);

// CSV text of the table (";" separator, quotes where needed), and the same written to a
// file in UTF-8, UTF-16 LE with BOM and Windows-1252.
void BM_DocCSV_GetText(benchmark::State& State) {
  TDocCSV D;
  D.SeparatorFields().Write().SetFromChar(";");
  D.QuoteCharacter().Write().SetFromChar("\"");
  D.AddTable(TextTable());
  for (auto _ : State) {
    std::string T;
    D.GetText(T);
    benchmark::DoNotOptimize(T.data());
  }
  State.SetItemsProcessed(State.iterations() * kTextRows);
}
BENCHMARK(BM_DocCSV_GetText)->Unit(benchmark::kMillisecond);

void BM_DocCSV_SaveToFile(benchmark::State& State) {
  const int32_t Enc = State.range(0) == 0 ? 65001 : State.range(0) == 1 ? 1200 : 1252;
  TDocCSV D;
  D.SeparatorFields().Write().SetFromChar(";");
  D.QuoteCharacter().Write().SetFromChar("\"");
  D.Encoding = Enc;
  D.WriteBOM = Enc == 1200;
  D.AddTable(TextTable());
  for (auto _ : State)
    if (!D.SaveToFile(WorkFolder() + "bench.csv")) State.SkipWithError("save failed");
  State.SetItemsProcessed(State.iterations() * kTextRows);
  State.SetLabel(Enc == 65001 ? "utf-8" : Enc == 1200 ? "utf-16" : "cp1252");
}
BENCHMARK(BM_DocCSV_SaveToFile)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The export step of the main window on the counter's table, as it runs after a count:
// the rows handed to TDocCSV (taken over, not copied) and written as CSV (10^6 rows), XLSX
// or ODS (10^6 cells). Making and freeing the rows is the counter's and not timed, as in
// the Python peers. Arg 0: CSV, 1: XLSX, 2: ODS.
void BM_CounterExportStep(benchmark::State& State) {
  const int Kind = static_cast<int>(State.range(0));
  const TStrArray2D& Source = Kind == 0 ? TextTable() : SheetTable();
  const std::string File = WorkFolder() + (Kind == 0 ? "export.csv" : Kind == 1 ? "export.xlsx" : "export.ods");
  for (auto _ : State) {
    State.PauseTiming();
    TStrArray2D Rows = Source;  // the rows the counter made
    ::sync();                   // nothing left unwritten by an earlier run
    State.ResumeTiming();
    auto Csv = std::make_unique<TDocCSV>();
    Csv->SeparatorFields().Write().SetFromChar(";");
    Csv->QuoteCharacter().Write().SetFromChar("\"");
    Csv->AddTable(std::move(Rows));
    Csv->SpreadSheetColumnSpecifications().Add(csDataStr, csWidthDynamic, 0, csAlignDefault);
    Csv->SpreadSheetColumnSpecifications().Add(csDataNumber, csWidthDynamic, 0, csAlignDefault);
    Csv->SpreadSheetColumnSpecifications().Add(csDataPercentage, csWidthDynamic, 0, csAlignDefault);
    Csv->SpreadSheetExportDynamicCellFormat = true;
    const bool Ok = Kind == 0 ? Csv->SaveToFile(File) : Kind == 1 ? Csv->SaveAsXLSX(File) : Csv->SaveAsODS(File);
    State.PauseTiming();
    Csv.reset();
    State.ResumeTiming();
    if (!Ok) State.SkipWithError("save failed");
  }
  State.SetItemsProcessed(State.iterations() * (Kind == 0 ? kTextRows : kSheetRows * 3));
  State.SetLabel(Kind == 0 ? "csv, utf-8" : Kind == 1 ? "xlsx" : "ods");
}
BENCHMARK(BM_CounterExportStep)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Python's csv writer on the same table. Mode "csv" leaves its file in the page cache;
// "csv-durable" writes as durably as SaveToFile does (new file, fsync, rename, folder fsync).
void PythonCsvPeer(benchmark::State& State, const char* Mode) {
  const char* Enc = State.range(0) == 0 ? "utf-8" : State.range(0) == 1 ? "utf-16" : "cp1252";
  for (auto _ : State) {
    ::sync();  // nothing left unwritten by an earlier run
    bool Ok;
    std::string Out = Run(PythonJudge() + " " + PeerScript() + " " + Mode + " " + std::to_string(kTextRows) +
                              " " + WorkFolder() + "peer.csv " + Enc,
                          Ok);
    if (!Ok) {
      State.SkipWithError("python3 csv peer failed");
      return;
    }
    State.SetIterationTime(std::atof(Out.c_str()));
  }
  State.SetItemsProcessed(State.iterations() * kTextRows);
  State.SetLabel(std::string(Enc) + (std::string(Mode) == "csv" ? "" : ", durable"));
}

void BM_Peer_PythonCsvWriter(benchmark::State& State) { PythonCsvPeer(State, "csv"); }
BENCHMARK(BM_Peer_PythonCsvWriter)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Peer_PythonCsvWriterDurable(benchmark::State& State) { PythonCsvPeer(State, "csv-durable"); }
BENCHMARK(BM_Peer_PythonCsvWriterDurable)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------

void BM_DocXLSX_Save(benchmark::State& State) {
  TDocXLSXMinimal D;
  D.SetData(SheetTable());
  CounterSpecs(D);
  for (auto _ : State)
    if (!D.SaveToFile(WorkFolder() + "bench.xlsx")) State.SkipWithError("save failed");
  State.SetItemsProcessed(State.iterations() * kSheetRows * 3);
}
BENCHMARK(BM_DocXLSX_Save)->Unit(benchmark::kMillisecond);

void BM_DocODS_Save(benchmark::State& State) {
  TDocODSMinimal D;
  D.SetData(SheetTable());
  CounterSpecs(D);
  for (auto _ : State)
    if (!D.SaveToFile(WorkFolder() + "bench.ods")) State.SkipWithError("save failed");
  State.SetItemsProcessed(State.iterations() * kSheetRows * 3);
}
BENCHMARK(BM_DocODS_Save)->Unit(benchmark::kMillisecond);

// The parts alone, for the profile: the sheet XML texts without packing.
void BM_DocXLSX_SheetXML(benchmark::State& State) {
  TDocXLSXMinimal D;
  D.SetData(SheetTable());
  CounterSpecs(D);
  for (auto _ : State) {
    std::string S;
    D.GetSheetXML(S);
    benchmark::DoNotOptimize(S.data());
  }
}
BENCHMARK(BM_DocXLSX_SheetXML)->Unit(benchmark::kMillisecond);

void BM_DocODS_ContentXML(benchmark::State& State) {
  TDocODSMinimal D;
  D.SetData(SheetTable());
  CounterSpecs(D);
  for (auto _ : State) {
    std::string S;
    D.GetContentXML(S);
    benchmark::DoNotOptimize(S.data());
  }
}
BENCHMARK(BM_DocODS_ContentXML)->Unit(benchmark::kMillisecond);

void BM_Peer_OpenpyxlWriteOnly(benchmark::State& State) {
  if (!HavePythonModule("openpyxl")) {
    State.SkipWithError("python3-openpyxl not installed");
    return;
  }
  for (auto _ : State) {
    bool Ok;
    std::string Out = Run(PythonJudge() + " " + PeerScript() + " openpyxl " + std::to_string(kSheetRows) + " " +
                              WorkFolder() + "peer.xlsx",
                          Ok);
    if (!Ok) {
      State.SkipWithError("openpyxl peer failed");
      return;
    }
    State.SetIterationTime(std::atof(Out.c_str()));
  }
  State.SetItemsProcessed(State.iterations() * kSheetRows * 3);
}
BENCHMARK(BM_Peer_OpenpyxlWriteOnly)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// "zip -6" of the part files our writers produce (the files written beforehand, only the
// zip run timed). Arg 0: the XLSX parts, 1: the ODS parts.
void BM_Peer_Zip6OfParts(benchmark::State& State) {
  bool Ok;
  Run("command -v zip >/dev/null", Ok);
  if (!Ok) {
    State.SkipWithError("zip not installed");
    return;
  }
  const bool Xlsx = State.range(0) == 0;
  const std::string Dir = WorkFolder() + (Xlsx ? "xlsxparts/" : "odsparts/");
  std::vector<std::pair<std::string, std::string>> Parts;
  if (Xlsx) {
    TDocXLSXMinimal D;
    D.SetData(SheetTable());
    CounterSpecs(D);
    std::string Sheet, Styles;
    D.GetSheetXML(Sheet);
    D.GetStylesXML(Styles);
    Parts = {{"xl/worksheets/sheet1.xml", Sheet}, {"xl/styles.xml", Styles}};
  } else {
    TDocODSMinimal D;
    D.SetData(SheetTable());
    CounterSpecs(D);
    std::string Content, Manifest, Settings;
    D.GetContentXML(Content);
    D.GetManifestXML(Manifest);
    D.GetSettingsXML(Settings);
    Parts = {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
             {"content.xml", Content},
             {"META-INF/manifest.xml", Manifest},
             {"settings.xml", Settings}};
  }
  for (const auto& [Name, Data] : Parts) {
    std::string Path = Dir + Name;
    MakeFolderPath(Path.substr(0, Path.rfind('/')));
    WriteFileAtomic(Path, Data);
  }
  const std::string Zip = WorkFolder() + (Xlsx ? "peer6.xlsx" : "peer6.ods");
  for (auto _ : State) {
    ::unlink(Zip.c_str());
    auto T0 = std::chrono::steady_clock::now();
    Run("cd " + Dir + " && zip -6 -q -X -r " + Zip + " .", Ok);
    auto T1 = std::chrono::steady_clock::now();
    if (!Ok) {
      State.SkipWithError("zip failed");
      return;
    }
    State.SetIterationTime(std::chrono::duration<double>(T1 - T0).count());
  }
  State.SetItemsProcessed(State.iterations() * kSheetRows * 3);
  State.SetLabel(Xlsx ? "xlsx parts" : "ods parts");
}
BENCHMARK(BM_Peer_Zip6OfParts)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
