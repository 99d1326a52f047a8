// Owner-data rows of the file list: the texts of one screen of rows (40 rows, 30 shown
// columns of every kind of information) on lists of 10^3 and 10^5 entries. The cost is per
// shown row, so both lists format the same number of rows per second. An internal figure:
// rows formatted per second (items_per_second).
#include <benchmark/benchmark.h>

#include <string>

#include "FileListViewCore.h"

namespace {

void Fill(TFileListViewCore& L, int32_t Count) {
  L.FileItems.reserve(size_t(Count));
  for (int32_t i = 0; i < Count; ++i) {
    TFileListViewItem e;
    e.Name = "file" + std::to_string(i) + ".mp3";
    e.FileName = "/home/user/music/album" + std::to_string(i / 100) + "/" + e.Name;
    e.Ext = "MP3";
    e.Category = 3;
    e.Size = int64_t(i) * 7919 + 1000;
    e.Date = 45000.5 + i * 0.001;
    e.DateModified = e.Date;
    e.PathLength = int32_t(e.FileName.size());
    e.FolderLevel = 4;
    e.Status = i % 12;
    e.TextInfoIndex = int32_t(L.TextInfos.size());
    L.TextInfos.push_back({true, 65001, 1310, 10 + i % 50, 300, 60, i % 2 == 0, "  some\tfirst characters of the file  ",
                           e.FileName});
    e.AudioInfoIndex = int32_t(L.AudioInfos.size());
    TFileListViewAudioInfo a = FileListViewAudioPlaceholder("/m/Band - Song " + std::to_string(i) + ".mp3");
    a.Duration = 100 + i % 4000;
    a.SampleRate = 44100;
    a.BitRate = 256;
    a.Track = "3/12";
    L.AudioInfos.push_back(a);
    e.ImageInfoIndex = int32_t(L.ImageInfos.size());
    TFileListViewImageInfo img = FileListViewImagePlaceholder(e.FileName);
    img.Width = 1920 + i % 7;
    img.Height = 1080;
    img.ColorDepth = 24;
    img.ResolutionHoriz = 300;
    img.ResolutionUnit = 1;
    L.ImageInfos.push_back(img);
    e.CheckSumInfoIndex = int32_t(L.CheckSumInfos.size());
    TFileListViewCheckSumInfo c;
    c.CheckSums[0] = "D41D8CD98F00B204E9800998ECF8427E";
    L.CheckSumInfos.push_back(c);
    L.FileItems.push_back(std::move(e));
  }
  L.SetVisibleColumns({flvColName,           flvColExt,            flvColType,           flvColSize,
                       flvColDate,           flvColPath,           flvColFolder,         flvColNumbering,
                       flvColPathLength,     flvColFolderLevel,    flvColDateModified,   flvColTextEncoding,
                       flvColTextLineBreakType, flvColTextLineCount, flvColTextFirstChars, flvColImageWidth,
                       flvColImageHeight,    flvColImageAspectRatio, flvColImageColorDepth, flvColImageResHoriz,
                       flvColAudioArtist,    flvColAudioTitle,     flvColAudioTrack,     flvColAudioDuration,
                       flvColAudioSampleRate, flvColAudioBitRate,  flvColCheckSumMD5,    flvColCombinedDuration,
                       flvColStatus,         flvColAttributeHidden});
  L.RefreshList();
}

void BM_ScreenOfRows(benchmark::State& State) {
  TFileListViewCore L;
  Fill(L, int32_t(State.range(0)));
  constexpr int32_t ScreenRows = 40;
  TFileListViewRowData row;
  int32_t top = 0;
  for (auto _ : State) {
    for (int32_t r = 0; r < ScreenRows; ++r) {
      L.ListViewData(top + r, row);
      benchmark::DoNotOptimize(row.SubItems.data());
    }
    // Scroll a page on, wrapping at the end of the list.
    top += ScreenRows;
    if (top + ScreenRows > L.RowCount()) top = 0;
  }
  State.SetItemsProcessed(int64_t(State.iterations()) * ScreenRows);
  State.counters["columns"] = double(L.VisibleColumnIndexes.size());
}

}  // namespace

BENCHMARK(BM_ScreenOfRows)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
