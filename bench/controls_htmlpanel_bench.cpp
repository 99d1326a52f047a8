// Laying out about 100 KB of panel markup at three widths, against a QTextDocument
// holding the same text as HTML. Sizes 25, 50 and 100 KB show that the panel's layout
// grows linearly with the text.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextDocument>

#include "HTMLPanel.h"

namespace {

// Paragraphs with bold words, colours, links and line breaks, in panel markup and in HTML.
void MakeTexts(size_t bytes, std::string& markup, std::string& html) {
    markup.clear();
    html.clear();
    size_t n = 0;
    // Only the markup is measured, and whole paragraphs are added, so it ends at or just past the
    // asked size. The HTML gets the same paragraphs but longer tags, so it comes out larger.
    while (markup.size() < bytes) {
        const std::string k = std::to_string(n++);
        markup += "<b>Heading " + k + "</b><p2>Some words in a paragraph with <col=F00>coloured text</col> and a link to "
                  "<a=example.org/page" + k + ">example.org/page" + k + "</a> that goes on for a while.<br>"
                  "Second line with more words and umlauts äöü, then the paragraph ends.<p>";
        html += "<b>Heading " + k + "</b><br><br>Some words in a paragraph with <font color=\"#FF0000\">coloured "
                "text</font> and a link to <a href=\"http://www.example.org/page" + k + "\">example.org/page" + k +
                "</a> that goes on for a while.<br>Second line with more words and umlauts äöü, then the paragraph "
                "ends.<p>";
    }
}

void BM_HTMLPanel_Layout(benchmark::State& state) {
    std::string markup, html;
    MakeTexts(size_t(state.range(0)) * 1024, markup, html);
    THTMLPanel panel;
    panel.SetHTML(markup);
    int64_t h = 0;
    for (auto _ : state) {
        // Each width differs from the one before it, also from 1200 back to 300 in the next
        // iteration, so no call repeats the width just asked for.
        for (int w : {300, 600, 1200}) h += panel.heightForWidth(w);
    }
    benchmark::DoNotOptimize(h);
    // Three layouts per iteration: Arg 25 counts at least 3 * 25600 = 76800 bytes each time round.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(markup.size()) * 3);
}
BENCHMARK(BM_HTMLPanel_Layout)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_QTextDocument_Layout(benchmark::State& state) {
    std::string markup, html;
    MakeTexts(size_t(state.range(0)) * 1024, markup, html);
    QTextDocument doc;
    // Parsing happens here, before the timed loop, as SetHTML does for the panel.
    doc.setHtml(QString::fromStdString(html));
    qreal h = 0;
    for (auto _ : state) {
        for (int w : {300, 600, 1200}) {
            doc.setTextWidth(w);
            // Asking for the size makes the document finish its layout at the new width; setting
            // the width alone could leave part of it undone.
            h += doc.size().height();
        }
    }
    benchmark::DoNotOptimize(h);
    // Counts the longer HTML string, so compare times with the panel's rows, not byte rates.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(html.size()) * 3);
}
BENCHMARK(BM_QTextDocument_Layout)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must precede QApplication, which picks its platform plugin on construction; a value already
    // set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
