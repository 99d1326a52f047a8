/*
 * Keeps a catalogue of font records and a list of positions into it that forms the filtered view.
 * A record enters the view when both of its flags are set: Visible follows the switch for its
 * origin, Shown follows the name, class and file type filters. Adding a font runs the glyph
 * analysis, whose results are cached by name and shared by all managers. Because the view holds
 * positions, sorting or erasing records makes it stale until it is rebuilt. Setters refresh it
 * themselves, and BeginUpdate with EndUpdate joins several filter changes into one pass.
 */
#include "ZelFontManager.h"

#include <algorithm>
#include <map>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace {

// Analyses of this run, by font name. The GUI thread is the only user.
std::map<std::string, TFontAnalysis>& AnalysisCache() {
    static std::map<std::string, TFontAnalysis> cache;
    return cache;
}
int64_t GDrawCount = 0;

// Classifies by counting dark runs along two lines through a drawn D: a row at half height, then
// the column just left of the first dark pixel in that row. The row meets the strokes of the
// letter; the column meets only what sticks out to the left of the stem, such as serifs.
TFontAnalysis DrawAnalysis(const std::string& FontName) {
    TFontAnalysis r;
    QFont font(QString::fromStdString(FontName));
    font.setPointSize(50);
    font.setStyleStrategy(QFont::NoAntialias);
    // Measure and draw at 96 pixels per inch whatever the screen says.
    QImage probe(1, 1, QImage::Format_RGB32);
    // 96 dots per inch divided by 0.0254 metres per inch is 3779.5, rounded up here.
    probe.setDotsPerMeterX(3780);
    probe.setDotsPerMeterY(3780);
    QFontMetrics fm(font, &probe);
    // At least 1, so that a font reporting empty metrics still gives a valid image.
    const int H = std::max(1, fm.height());
    const int W = std::max(1, fm.horizontalAdvance(QStringLiteral("D")));
    QImage img(W + 10, H + 10, QImage::Format_RGB32);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    // The strip right of and below the white rectangle stays non-white where the letter's
    // background does not cover it, and the scans count it as dark. The class and width limits
    // below include it.
    img.fill(0u);  // blank, which is not white
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.fillRect(QRect(0, 0, W, H), QColor(255, 255, 255));
        p.setFont(font);
        p.setPen(Qt::black);
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setBackground(QColor(255, 255, 255));
        p.drawText(5, 5 + fm.ascent(), QStringLiteral("D"));
    }
    auto dark = [&](int x, int y) {
        // Outside the image counts as dark. Both scans go one step past the edge, so each ends in
        // a dark run even for an empty glyph.
        if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return true;
        return (img.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu;
    };
    int rowRuns = 0, darkPixels = 0, x0 = -1;
    bool prevDark = false, first = true;
    const int y = H / 2;
    for (int x = 0; x <= W + 10; ++x) {
        const bool d = dark(x, y);
        if (d) {
            ++darkPixels;
            if (first || !prevDark) ++rowRuns;
            // The column lies one pixel left of the first dark one. Testing darkPixels as well
            // keeps a later pixel from replacing x0 when the first dark pixel is at 0 and x0 is
            // therefore still -1.
            if (x0 == -1 && darkPixels == 1) x0 = x - 1;
        }
        prevDark = d;
        first = false;
    }
    int colRuns = 0;
    prevDark = false;
    first = true;
    for (int yy = 0; yy <= H + 10; ++yy) {
        const bool d = dark(x0, yy);
        if (d && (first || !prevDark)) ++colRuns;
        prevDark = d;
        first = false;
    }
    r.FixedPitch = fm.horizontalAdvance(QStringLiteral("i")) == fm.horizontalAdvance(QStringLiteral("W")) &&
                   fm.horizontalAdvance(QStringLiteral("W")) == fm.horizontalAdvance(QStringLiteral("g"));
    // A serif D typically gives three runs in the column: top serif, bottom serif and the closing
    // edge. Without serifs only the edge remains, one run, hence class 1.
    r.FontClass = colRuns < 3 ? 1 : (colRuns == 3 ? 0 : 2);
    // The usual row has three runs: stem, bowl and the closing edge. More than that means an
    // unusual drawing, whatever the column said.
    if (rowRuns > 3) r.FontClass = 2;
    r.WidthClass = darkPixels < 15 ? 0 : (darkPixels > 26 ? 2 : 1);
    r.DarkPixels = darkPixels;
    return r;
}

// The dot must come after the last slash: "a.b/font" gives an empty text, "a.b/font.ttf" gives
// "TTF". Only ASCII letters are raised.
std::string UpperExtension(const std::string& Path) {
    const size_t slash = Path.find_last_of('/');
    const size_t dot = Path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string e = Path.substr(dot + 1);
    for (char& c : e)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return e;
}

bool Contains(const std::string& Hay, const std::string& Needle) { return Hay.find(Needle) != std::string::npos; }

}  // namespace

// Entries are never dropped, so a family name keeps its first result even if its font file is
// removed and another with the same name is added.
TFontAnalysis AnalyseFont(const std::string& FontName) {
    auto& cache = AnalysisCache();
    auto it = cache.find(FontName);
    if (it != cache.end()) return it->second;
    ++GDrawCount;
    TFontAnalysis r = DrawAnalysis(FontName);
    cache.emplace(FontName, r);
    return r;
}

int64_t AnalyseFontDrawCount() { return GDrawCount; }

TFontManager::TFontManager() {
    // One regular style, in step with the initial FStyleCount of 1.
    FStyles.push_back({false, false, 0, 0});
    ApplyFilters();
}

TFontManager::~TFontManager() {
    // The paths are copied out first because RemoveFontFiles erases from FFonts. A file with
    // several families is listed several times; after the first removal the repeats find no record
    // and change nothing.
    std::vector<std::string> paths;
    for (const auto& f : FFonts)
        if (f.Kind != 0) paths.push_back(f.Source);
    if (!paths.empty()) RemoveFontFiles(1, paths);
    FFonts.clear();
    FVisibleIndex.clear();
}

void TFontManager::LoadSystemFonts() {
    std::vector<std::string> names;
    for (const QString& f : QFontDatabase::families()) names.push_back(f.toStdString());
    LoadFontNames(names);
}

// Appends to the catalogue without clearing it, then sorts all of it, so positions returned
// earlier by AddFont no longer hold.
void TFontManager::LoadFontNames(const std::vector<std::string>& Names) {
    for (const std::string& n : Names) {
        // A name starting with @ is dropped only when the same name without it is in the list too;
        // alone it is kept.
        if (!n.empty() && n[0] == '@' && std::find(Names.begin(), Names.end(), n.substr(1)) != Names.end()) continue;
        AddFont(n, 0, "");
    }
    std::stable_sort(FFonts.begin(), FFonts.end(),
                     [](const TFMFontRec& a, const TFMFontRec& b) { return a.LowerName < b.LowerName; });
    for (auto& f : FFonts) f.Visible = f.Kind == 0 ? FVisibleSystemFonts : FVisibleFileFonts;
    RebuildVisibleIndex();
}

// Installed fonts ignore Source and get the type "?", which the Other switch of the file type
// filter matches. The view is not rebuilt here, so the new record shows up after the next refresh.
// The returned position holds until the catalogue is sorted or records are erased.
int32_t TFontManager::AddFont(const std::string& Name, int32_t Kind, const std::string& Source) {
    TFMFontRec r;
    r.Name = Name;
    r.LowerName = UTF8LowerCase(Name);
    r.Kind = Kind;
    if (Kind == 0) {
        r.Source = "System";
        r.Visible = FVisibleSystemFonts;
        r.FileType = "?";
    } else {
        r.Source = Source;
        r.Visible = FVisibleFileFonts;
        r.FileType = UpperExtension(Source);
    }
    r.Shown = true;
    const TFontAnalysis a = AnalyseFont(Name);
    r.FixedPitch = a.FixedPitch;
    r.FontClass = a.FontClass;
    r.WidthClass = a.WidthClass;
    r.DarkPixels = a.DarkPixels;
    FFonts.push_back(r);
    return int32_t(FFonts.size() - 1);
}

// One file can hold several families, and each gets its own record with the same path and
// registration id. The position of the last one is returned; removal later finds them all by the
// path.
int32_t TFontManager::AddFontFile(const std::string& Path) {
    const int id = QFontDatabase::addApplicationFont(QString::fromStdString(Path));
    if (id < 0) return -1;
    int32_t last = -1;
    for (const QString& fam : QFontDatabase::applicationFontFamilies(id)) {
        last = AddFont(fam.toStdString(), 1, Path);
        FFonts[size_t(last)].AppFontID = id;
    }
    return last;
}

TFMFontRec TFontManager::GetVisibleFont(int32_t I) const {
    if (I < 0 || I >= FontCountVisible()) return {};
    return FFonts[size_t(FVisibleIndex[size_t(I)])];
}

void TFontManager::SetFilter(const std::string& Value) {
    // Lower case here matches LowerName, which makes the search ignore case.
    const std::string v = UTF8LowerCase(Value);
    if (v == FFilter) return;
    FFilter = v;
    ApplyFilters();
}

void TFontManager::SetShow(int I, bool V) {
    if (FShow[I] == V) return;
    FShow[I] = V;
    ApplyFilters();
}

void TFontManager::SetVisibleSystemFonts(bool Value) {
    if (Value == FVisibleSystemFonts) return;
    FVisibleSystemFonts = Value;
    // Only Visible changes, so the filter results in Shown stay valid and a rebuild is enough. The
    // rebuild does not look at the update lock.
    for (auto& f : FFonts) f.Visible = f.Kind == 0 ? FVisibleSystemFonts : FVisibleFileFonts;
    RebuildVisibleIndex();
}

void TFontManager::SetVisibleFileFonts(bool Value) {
    if (Value == FVisibleFileFonts) return;
    FVisibleFileFonts = Value;
    for (auto& f : FFonts) f.Visible = f.Kind == 0 ? FVisibleSystemFonts : FVisibleFileFonts;
    RebuildVisibleIndex();
}

void TFontManager::SetClassAndWidthFilters(bool Serif, bool SansSerif, bool Other, bool Thin, bool Average,
                                           bool Thick, bool Fixed, bool Variable) {
    const bool v[8] = {Serif, SansSerif, Other, Thin, Average, Thick, Fixed, Variable};
    std::copy(v, v + 8, FShow);
    ApplyFilters();
}

// Builds a text that ApplyFilters searches for each font's type: OTF and TTF switched on give
// "OTF;TTF;". The joint entry "PFM/PFB;" matches either type. An empty text means no restriction.
void TFontManager::SetFileTypeFilters(bool OTF, bool TTF, bool TTC, bool FON, bool PFMPFB, bool Other) {
    const bool v[6] = {OTF, TTF, TTC, FON, PFMPFB, Other};
    static const char* names[6] = {"OTF;", "TTF;", "TTC;", "FON;", "PFM/PFB;", "?;"};
    std::copy(v, v + 6, FFileTypes);
    FFileTypeFilter.clear();
    if (!std::all_of(v, v + 6, [](bool b) { return b; }))
        for (int i = 0; i < 6; ++i)
            if (v[i]) FFileTypeFilter += names[i];
    ApplyFilters();
}

void TFontManager::SetStyleVariants(bool Regular, bool Bold, bool Italic, bool BoldItalic) {
    FStyles.clear();
    const bool v[4] = {Regular, Bold, Italic, BoldItalic};
    // The index encodes the style: 1 and 3 are bold, 2 and 3 italic. Regular with Italic gives two
    // entries, so ten fonts count as twenty in the style counts.
    for (int i = 0; i < 4; ++i)
        if (v[i]) FStyles.push_back({i == 1 || i == 3, i >= 2, i, i});
    FStyleCount = int32_t(FStyles.size());
}

void TFontManager::EndUpdate() {
    // The lock must go first, or ApplyFilters would return at once. It is a flag, not a counter,
    // so the first EndUpdate ends nested updates as well.
    FUpdateLock = false;
    ApplyFilters();
}

// The name filter sets Shown afresh for every font; the passes after it only take fonts away, so
// it must stay first. While the lock is set nothing is refreshed, so read the view only after
// EndUpdate.
void TFontManager::ApplyFilters() {
    if (FUpdateLock) return;
    // Name filter.
    if (FFilter.empty()) {
        for (auto& f : FFonts) f.Shown = true;
    } else {
        std::vector<std::string> terms;
        {
            std::string cur;
            for (char c : FFilter) {
                if (c == ',' || c == ';') {
                    terms.push_back(cur);
                    cur.clear();
                } else {
                    cur += c;
                }
            }
            terms.push_back(cur);
        }
        // A single term is used as typed, spaces included. A leading minus excludes, but a lone
        // "-" is searched for literally.
        if (terms.size() == 1) {
            const std::string& t = FFilter;
            const bool exclude = t.size() > 1 && t[0] == '-';
            for (auto& f : FFonts)
                f.Shown = exclude ? !Contains(f.LowerName, t.substr(1)) : Contains(f.LowerName, t);
        } else {
            std::vector<std::string> incl, excl;
            for (std::string t : terms) {
                size_t a = 0, b = t.size();
                while (a < b && static_cast<unsigned char>(t[a]) <= 32) ++a;
                while (b > a && static_cast<unsigned char>(t[b - 1]) <= 32) --b;
                t = t.substr(a, b - a);
                // A blank term, as after the comma in "sans,", must be skipped because an empty
                // text is found in every name.
                if (t.empty()) continue;
                if (t.size() > 1 && t[0] == '-') excl.push_back(t.substr(1));
                else incl.push_back(t);
            }
            for (auto& f : FFonts) {
                // With only exclusions, fonts start as shown. For "sans,-mono", "dejavu sans"
                // stays and "dejavu sans mono" goes, since exclusions are applied last.
                bool shown = incl.empty();
                for (const auto& t : incl)
                    if (Contains(f.LowerName, t)) shown = true;
                for (const auto& t : excl)
                    if (Contains(f.LowerName, t)) shown = false;
                f.Shown = shown;
            }
        }
    }
    // Class filter.
    if (!std::all_of(FShow, FShow + 8, [](bool b) { return b; })) {
        for (auto& f : FFonts) {
            if (!f.Shown) continue;
            const bool classOn = f.FontClass >= 0 && f.FontClass <= 2 && FShow[f.FontClass];
            const bool widthOn = f.WidthClass >= 0 && f.WidthClass <= 2 && FShow[3 + f.WidthClass];
            const bool pitchOn = f.FixedPitch ? FShow[6] : FShow[7];
            // A font needs its class, its width and its pitch switched on, all three at once.
            f.Shown = classOn && widthOn && pitchOn;
        }
    }
    // File types.
    if (!FFileTypeFilter.empty())
        for (auto& f : FFonts)
            if (f.Shown) f.Shown = Contains(FFileTypeFilter, f.FileType);
    RebuildVisibleIndex();
}

void TFontManager::RebuildVisibleIndex() {
    FVisibleIndex.clear();
    for (size_t i = 0; i < FFonts.size(); ++i)
        if (FFonts[i].Visible && FFonts[i].Shown) FVisibleIndex.push_back(int32_t(i));
}

int32_t TFontManager::IndexOfSource(const std::string& Path) const {
    std::string key = Path;
    // A PFM font is stored under a joint source naming both of its files: "/f/a.pfm" is looked up
    // as "/f/a.pfm|/f/a.pfb".
    if (UpperExtension(Path) == "PFM") key = Path + "|" + Path.substr(0, Path.size() - 3) + "pfb";
    for (size_t i = 0; i < FFonts.size(); ++i)
        if (FFonts[i].Kind != 0 && FFonts[i].Source == key) return int32_t(i);
    return -1;
}

// False means that no registration was dropped; the callers remove their records either way.
bool TFontManager::Unregister(const std::string&, int32_t Kind, int32_t AppFontID) {
    // Only fonts registered for this process can be unregistered here; a system-wide
    // registration is the desktop's business.
    if (Kind == 1 && AppFontID >= 0) return QFontDatabase::removeApplicationFont(AppFontID);
    return false;
}

void TFontManager::RemoveRecord(int32_t Index) {
    FFonts.erase(FFonts.begin() + Index);
    // Positions after the deleted record moved: the view must not keep old ones.
    ApplyFilters();
}

// Kind counts only when no record has this path; otherwise the record's own kind and id are used.
// The result reports the unregistering, not whether records were removed.
bool TFontManager::RemoveFontFile(const std::string& Path, int32_t Kind) {
    const int32_t i = IndexOfSource(Path);
    const int32_t kind = i >= 0 ? FFonts[size_t(i)].Kind : Kind;
    const int32_t appId = i >= 0 ? FFonts[size_t(i)].AppFontID : -1;
    const bool ok = Unregister(Path, kind, appId);
    if (i >= 0) {
        // Every family of one file goes with it.
        const std::string src = FFonts[size_t(i)].Source;
        // Going backwards keeps the positions still to be visited unchanged by an erase. The
        // comparison uses the copy src because DeleteFont passes a Path that refers into one of
        // the records erased here.
        for (int32_t j = FontCountAll() - 1; j >= 0; --j)
            if (FFonts[size_t(j)].Kind != 0 && FFonts[size_t(j)].Source == src) FFonts.erase(FFonts.begin() + j);
        ApplyFilters();
    }
    return ok;
}

bool TFontManager::RemoveFontFiles(int32_t Kind, const std::vector<std::string>& Paths) {
    bool any = false;
    for (const std::string& p : Paths) {
        const int32_t i = IndexOfSource(p);
        if (i < 0) {
            // Unregister stands left of the || so that it runs for each path even once any is
            // true.
            any = Unregister(p, Kind, -1) || any;
            continue;
        }
        const int32_t appId = FFonts[size_t(i)].AppFontID;
        any = Unregister(p, FFonts[size_t(i)].Kind, appId) || any;
        const std::string src = FFonts[size_t(i)].Source;
        for (int32_t j = FontCountAll() - 1; j >= 0; --j)
            if (FFonts[size_t(j)].Kind != 0 && FFonts[size_t(j)].Source == src) FFonts.erase(FFonts.begin() + j);
    }
    // One pass after the loop serves all paths; IndexOfSource searches the catalogue itself, so
    // the view may be stale until then.
    ApplyFilters();
    return any;
}

// With Unregister the whole file goes, including its other families, and installed fonts are left
// alone. Without it only this one record leaves the catalogue, and its registration stays.
void TFontManager::DeleteFont(int32_t Index, bool Unregister) {
    if (Index < 0 || Index >= FontCountAll()) return;
    if (Unregister) {
        if (FFonts[size_t(Index)].Kind != 0) RemoveFontFile(FFonts[size_t(Index)].Source, FFonts[size_t(Index)].Kind);
        return;
    }
    RemoveRecord(Index);
}
