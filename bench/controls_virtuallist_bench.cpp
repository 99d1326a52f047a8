// The virtual list view with 10^6 items (3 text and 2 integer cells) against its peers on
// the same data: a plain QTableView over a QAbstractTableModel (scrolling),
// QSortFilterProxyModel over that model (sorting, filtering) and std::stable_sort with the
// same comparator.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>

#include "VirtualListView.h"
#include "ZelNumbers.h"

namespace {

// Times adding, exporting, sorting, filtering and scrolling of a large list, with Qt and standard
// library peers for the last three. Rows() generates repeatable pseudo-random records and caches
// them. Fill() copies them into a list, while TPlainModel reads them in place for the Qt views and
// proxies. The export, sort and filter runs share the one list from Filled(), so those that change
// its store, sort type or filters must set them back. Setup such as filling stays outside the
// timed loops, and main() needs a QApplication before the benchmarks create widgets.
struct TRow {
    std::string S[3];
    int64_t I[2];
};

const std::vector<TRow>& Rows(size_t ACount) {
    static std::vector<TRow> rows;
    // The cache holds one size at a time: a call with another count rebuilds the vector, so
    // references to its rows from earlier calls dangle and a living TPlainModel would see the new
    // data.
    if (rows.size() == ACount) return rows;
    rows.clear();
    rows.reserve(ACount);
    // The fixed seed gives the same records on each rebuild, so the list and its peers work on
    // equal data.
    std::mt19937_64 rng(42);
    const char* words[] = {"alpha", "Beta", "gamma", "Delta", "epsilon", "Zeta", "eta", "Theta", "iota", "kappa"};
    for (size_t i = 0; i < ACount; ++i) {
        TRow r;
        r.S[0] = std::string(words[rng() % 10]) + std::to_string(rng() % 100000);
        r.S[1].resize(8);
        for (char& c : r.S[1]) c = char('a' + rng() % 26);
        // Repeats every 977 rows: rows 0 and 977 both get "note 0", which gives this column many
        // duplicates.
        r.S[2] = "note " + std::to_string(i % 977);
        // Values run up to 9999999999, beyond 32 bits, hence the 64-bit cells.
        r.I[0] = int64_t(rng() % 10000000000ULL);
        r.I[1] = int64_t(rng() % 1000);
        rows.push_back(std::move(r));
    }
    return rows;
}

constexpr size_t N = 1000000;

void Fill(TVirtualListViewCore& L, size_t ACount) {
    L.AddColumn(vlvColCustomStr, 0, "Name", 150);
    L.AddColumn(vlvColCustomStr, 1, "Code", 100);
    L.AddColumn(vlvColCustomStr, 2, "Note", 100);
    // The index counts within the cells of one type, so integer column 0 shows I[0] although it is
    // the fourth column.
    L.AddColumn(vlvColCustomInt, 0, "Size", 100, 0, taRightJustify, vlvEditNone, vlvFormatFileSize);
    L.AddColumn(vlvColCustomInt, 1, "Count", 80, 0, taRightJustify);
    L.BeginUpdate();
    int32_t id = 0;
    for (const TRow& r : Rows(ACount)) L.AddItemInt64(id++, false, {r.I[0], r.I[1]}, {r.S[0], r.S[1], r.S[2]});
    L.EndUpdate();
}

TVirtualListViewCore& Filled() {
    // Built on the first call and never deleted, so the reference stays valid until the process
    // ends.
    static TVirtualListViewCore* core = [] {
        auto* c = new TVirtualListViewCore;
        Fill(*c, N);
        return c;
    }();
    return *core;
}

// ---------------------------------------------------------------- adding and tables

void BM_VLV_BatchAdd(benchmark::State& state) {
    // Fills the row cache before the loop, so that generating the records is not timed.
    Rows(size_t(state.range(0)));
    for (auto _ : state) {
        // Declared inside the loop, so building and destroying the list count towards the time.
        TVirtualListViewCore L;
        Fill(L, size_t(state.range(0)));
        benchmark::DoNotOptimize(L.ItemCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VLV_BatchAdd)->Arg(N / 10)->Arg(N)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_VLV_AsCSVText(benchmark::State& state) {
    TVirtualListViewCore& L = Filled();
    for (auto _ : state) {
        std::string text;
        L.AsCSVText(true, true, text);
        benchmark::DoNotOptimize(text.size());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(N));
}
BENCHMARK(BM_VLV_AsCSVText)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_VLV_ExportItems(benchmark::State& state) {
    TVirtualListViewCore& L = Filled();
    for (auto _ : state) {
        TStrArray2D table;
        L.ExportItems(true, true, true, table);
        benchmark::DoNotOptimize(table.size());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(N));
}
BENCHMARK(BM_VLV_ExportItems)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---------------------------------------------------------------- sorting and filtering

// Sorts a fresh copy of the unsorted store; arg 0 the sort type, arg 1 text (0) or integer (1).
void BM_VLV_Sort(benchmark::State& state) {
    TVirtualListViewCore& L = Filled();
    const TVirtualListViewItems original = L.ItemStore;
    L.SortType = TVirtualListViewSortType(state.range(0));
    const bool integer = state.range(1) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        // Puts the unsorted order back with the clock stopped; otherwise a second pass would sort
        // data already in order.
        L.ItemStore = original;
        state.ResumeTiming();
        L.Sort(integer ? vlvColCustomInt : vlvColCustomStr, 0, false);
    }
    // Later benchmarks use the same list and would otherwise start from the sorted store.
    L.ItemStore = original;
    L.SortType = vlvSortTypeNatural;
    state.SetLabel(std::string(integer ? "integer" : "text") + " sort type " + std::to_string(state.range(0)));
}
BENCHMARK(BM_VLV_Sort)
    ->Args({vlvSortTypeAlphabetical, 0})
    ->Args({vlvSortTypeNatural, 0})
    ->Args({vlvSortTypeSystem, 0})
    ->Args({vlvSortTypeNatural, 1})
    ->Args({vlvSortTypeRandom, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The peer: std::stable_sort of the same records with the same comparators.
void BM_StdStableSort(benchmark::State& state) {
    TVirtualListViewCore& L = Filled();
    const bool integer = state.range(1) == 1;
    const int type = int(state.range(0));
    TVirtualListViewItems items;
    for (auto _ : state) {
        state.PauseTiming();
        // Works on a copy, so the shared list keeps its order; the copying is not timed.
        items = L.ItemStore;
        state.ResumeTiming();
        if (integer) {
            std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
                return a.IntCells[0] < b.IntCells[0];
            });
        } else {
            // Preparing the keys is part of the timed work. Upper-casing makes the alphabetical
            // and natural orders ignore case, while the system type compares the text as it
            // stands.
            for (auto& it : items) it.SortText = type == vlvSortTypeSystem ? it.StrCells[0] : UTF8UpperCase(it.StrCells[0]);
            std::stable_sort(items.begin(), items.end(), [type](const auto& a, const auto& b) {
                // Plain byte order: "ETA10" comes before "ETA9", because '1' is less than '9'.
                if (type == vlvSortTypeAlphabetical) return a.SortText < b.SortText;
                return NaturalCompare(a.SortText, b.SortText, type == vlvSortTypeSystem, type == vlvSortTypeSystem) < 0;
            });
        }
        benchmark::DoNotOptimize(items.data());
    }
    state.SetLabel(std::string(integer ? "integer" : "text") + " sort type " + std::to_string(type));
}
BENCHMARK(BM_StdStableSort)
    ->Args({vlvSortTypeAlphabetical, 0})
    ->Args({vlvSortTypeNatural, 0})
    ->Args({vlvSortTypeSystem, 0})
    ->Args({vlvSortTypeNatural, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_VLV_FilterContains(benchmark::State& state) {
    TVirtualListViewCore& L = Filled();
    L.Filters = {{vlvColCustomStr, 0, "eta1", 0, 2, 0}};
    for (auto _ : state) {
        // Switched off first, so that each pass goes from the unfiltered to the filtered state.
        L.SetFilterOn(false);
        L.SetFilterOn(true);
        benchmark::DoNotOptimize(L.RowCount());
    }
    // Must be read while the filter is still on; the count can be checked against the label of the
    // proxy's run.
    state.SetLabel(std::to_string(L.RowCount()) + " rows pass");
    L.SetFilterOn(false);
    L.Filters.clear();
}
BENCHMARK(BM_VLV_FilterContains)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---------------------------------------------------------------- the Qt peers

class TPlainModel : public QAbstractTableModel {
public:
    explicit TPlainModel(const std::vector<TRow>& ARows) : FRows(ARows) {}
    // A valid parent has no children: Qt asks this for cells too, and a flat table must answer 0.
    int rowCount(const QModelIndex& p = QModelIndex()) const override { return p.isValid() ? 0 : int(FRows.size()); }
    int columnCount(const QModelIndex& p = QModelIndex()) const override { return p.isValid() ? 0 : 5; }
    QVariant data(const QModelIndex& i, int role) const override {
        if (role != Qt::DisplayRole || !i.isValid()) return {};
        const TRow& r = FRows[size_t(i.row())];
        // Converts to a new QString on every call, so this cost is part of what the Qt peers are
        // timed for.
        if (i.column() < 3) return QString::fromStdString(r.S[i.column()]);
        // Columns 3 and 4 map to I[0] and I[1]. They are returned as numbers, so the proxy sorts
        // them by value and not as text.
        return QVariant::fromValue<qlonglong>(r.I[i.column() - 3]);
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal && role == Qt::DisplayRole) return QString("Column %1").arg(s);
        return {};
    }

private:
    const std::vector<TRow>& FRows;
};

void BM_Proxy_Sort(benchmark::State& state) {
    TPlainModel model(Rows(N));
    for (auto _ : state) {
        // A new proxy for each pass, so no sorted mapping is carried over from the one before.
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        proxy.setSortCaseSensitivity(Qt::CaseInsensitive);
        // Column 3 is I[0] and column 0 is S[0], the same cells that the other sort benchmarks
        // use.
        proxy.sort(state.range(1) == 1 ? 3 : 0);
        benchmark::DoNotOptimize(proxy.rowCount());
    }
    state.SetLabel(state.range(1) == 1 ? "integer" : "text");
}
BENCHMARK(BM_Proxy_Sort)->Args({0, 0})->Args({0, 1})->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Proxy_FilterContains(benchmark::State& state) {
    TPlainModel model(Rows(N));
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setFilterKeyColumn(0);
    proxy.setFilterCaseSensitivity(Qt::CaseSensitive);
    for (auto _ : state) {
        proxy.setFilterFixedString(QString());
        // Matches "Beta", "Zeta", "eta" and "Theta" followed by a number starting with 1: 4 of 10
        // words and 11111 of 100000 numbers, so about 44000 of the 10^6 rows.
        proxy.setFilterFixedString("eta1");
        benchmark::DoNotOptimize(proxy.rowCount());
    }
    state.SetLabel(std::to_string(proxy.rowCount()) + " rows pass");
}
BENCHMARK(BM_Proxy_FilterContains)->Unit(benchmark::kMillisecond)->Iterations(3);

// 100 page steps down the list, each rendered into an offscreen image.
void PageSteps(benchmark::State& state, QTableView& AView) {
    AView.resize(900, 700);
    AView.verticalHeader()->hide();
    AView.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    AView.show();
    // Lets the pending show and layout events run before the viewport's size is read for the image
    // and before timing starts.
    QApplication::processEvents();
    QImage image(AView.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QScrollBar* bar = AView.verticalScrollBar();
        // Back to the top, so each iteration walks the same pages.
        bar->setValue(0);
        for (int step = 0; step < 100; ++step) {
            bar->setValue(bar->value() + bar->pageStep());
            // Lives for one step only: it must end before the next painter opens on the same
            // image.
            QPainter p(&image);
            AView.viewport()->render(&p);
        }
    }
    state.SetLabel("100 page steps per iteration");
}

void BM_VLV_ScrollPages(benchmark::State& state) {
    TVirtualListView view;
    // The view gets its own items, filled before the timed loop, and leaves the shared list alone.
    Fill(view, N);
    PageSteps(state, view);
}
BENCHMARK(BM_VLV_ScrollPages)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainTableView_ScrollPages(benchmark::State& state) {
    // Declared before the view, so that it is destroyed after the view that uses it.
    TPlainModel model(Rows(N));
    QTableView view;
    view.setModel(&model);
    view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 4);
    PageSteps(state, view);
}
BENCHMARK(BM_PlainTableView_ScrollPages)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform plugin when constructed. A value
    // already set by the caller is kept, so the run can also use a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
