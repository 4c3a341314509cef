// The content editors redraw after every keystroke: a 30 x 20 table must
// become its picture in under 30 ms, and a rich text of 20 pages must be
// laid out and drawn page by page in under 100 ms.
#include "platform/fonts.h"
#include "ui/editors/PagedText.h"
#include "ui/editors/TablePicture.h"

#include <QApplication>
#include <QTextCursor>
#include <benchmark/benchmark.h>

using namespace zx::editors;

namespace {

// A 30 x 20 table of cells in `face`, underlined or not, its picture drawn
// once per iteration.
void drawTables(benchmark::State &state, const QString &face, const QString &text, bool underline)
{
    GridTable t(21, 31); // 20 data rows, 30 data columns
    for (int r = 1; r < 21; ++r)
        for (int c = 1; c < 31; ++c) {
            GridCell &x = t.cell(r, c);
            x.text = text.arg(r).arg(c);
            x.fontName = face;
            x.underline = underline;
            x.foreColor = 0xFFFF0000;
            x.align = CellAlign(c % 3);
        }
    t.setMergeMode(MergeRows);
    t.setRowMerge(3, true);
    for (auto _ : state) {
        TablePicture p = renderTable(t);
        drawTableFrame(p.image, t.gridColor());
        benchmark::DoNotOptimize(p.image.constBits());
    }
}

void BM_TablePicture30x20(benchmark::State &state)
{
    drawTables(state, QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("格%1-%2"), false);
}
BENCHMARK(BM_TablePicture30x20)->Unit(benchmark::kMillisecond);

// Underlined cells of a Latin face with Chinese, whose underlines join
// stretches of two faces in two hintings.
void BM_TablePictureUnderlinedTwoFaces30x20(benchmark::State &state)
{
    drawTables(state, QStringLiteral("DejaVu Sans"), QStringLiteral("Wifi 温度 %1-%2"), true);
}
BENCHMARK(BM_TablePictureUnderlinedTwoFaces30x20)->Unit(benchmark::kMillisecond);

void BM_Paginate20Pages(benchmark::State &state)
{
    // 20 pages of a 128 x 40 area: 40 lines of about 17 pixels, two to a page
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("WenQuanYi Zen Hei")});
    f.setFontPointSize(9);
    f.setForeground(QColor(255, 0, 0));
    for (int i = 0; i < 40; ++i) {
        if (i)
            c.insertBlock();
        c.insertText(QStringLiteral("第%1行 line").arg(i), f);
    }
    int pages = 0;
    for (auto _ : state) {
        const PagedPicture p = renderPages(doc, 128, 40);
        pages = int(p.usedHeights.size());
        benchmark::DoNotOptimize(p.image.constBits());
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_Paginate20Pages)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zx::fonts::installSubstitutions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
