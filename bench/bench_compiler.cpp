// Compiling a 512 x 128 three-colour screen with 10 programs of 6 areas
// (two subtitles of two messages with exported effect frames, two pictures,
// an analog and a digital clock): megabytes of image per second on one core;
// the aim is 20 MB/s or more.
//
// BM_NewDataAssembly and BM_BADataAssembly lay out prepared area data.
// BM_MakeNewDataThroughEditor runs the whole compile over real area controls
// and a project tree; each area packs its picture into colour planes once per
// frame (as exported effect frames are packed), so the figure covers the area
// pass, plane packing, borders and the layout, not the drawing of effects.
// BM_MakeNewDataRealAreas is the whole compile with the areas' own data
// builders: rendering, exported entrance frames, clocks.
#include "compiler/BADataImage.h"
#include "compiler/Compiler.h"
#include "compiler/NewDataImage.h"
#include "compiler/compilerhost.h"
#include "benchutil.h"

#include "app/globals.h"
#include "project/ProjectModel.h"
#include "areadata/AreaBitmap.h"
#include "areadata/AreaData.h"
#include "area/ucLed.h"
#include "peers/AreaDataDoubles.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>

using namespace zx;

namespace {

constexpr int kW = 512, kH = 128, kPlanes = 3, kPrograms = 10, kFrames = 16;

QByteArray filler(qsizetype n, int seed)
{
    QByteArray b(n, '\0');
    quint32 s = quint32(seed) * 2654435761u + 1;
    for (qsizetype i = 0; i < n; ++i) {
        s = s * 1664525u + 1013904223u;
        b[i] = char(s >> 24);
    }
    return b;
}

// Area sizes on the 512 x 128 screen: a 256 x 64 subtitle pair on the left,
// pictures on the right, clocks below.
qsizetype planes(int w, int h) { return qsizetype(w) * h / 8 * kPlanes; }

NewDataScreen newDataModel()
{
    NewDataScreen s;
    s.CURT = 83;
    s.W = kW;
    s.H = kH;
    s.CDP = 2;
    s.canvasWidth = kW;
    for (int p = 0; p < kPrograms; ++p) {
        NewDataProgram prog;
        prog.PT = p % 3 + 1;
        prog.PP = QStringLiteral("12024010120241231|21111100|3080000180000|4300");
        prog.PHB = 1;
        NewDataBorder b;
        b.PHBT = 6;
        b.PHBH = 1;
        b.top = b.bottom = QByteArray(3, char(0xFF));
        b.left = b.right = QByteArray(24, char(0x80));
        b.reserve = 18 * 3 + 24;
        prog.border = b;
        auto add = [&](int kind, int x, int y, int w, int h, int messages, int frames) {
            NewDataArea a;
            a.CtrlStyle = kind;
            a.Left = x;
            a.Top = y;
            a.Width = w;
            a.Height = h;
            for (int m = 0; m < messages; ++m) {
                NewDataMessage msg;
                msg.StyleOfEnter = frames > 1 ? 30 : 1;
                msg.SpeedOfEnter = 3;
                msg.TimeOfShow = 5;
                msg.txtW = w;
                msg.txtH = h;
                msg.FrameCount = frames;
                msg.data = filler(kind == 3 ? 600 + planes(w, h) * 8 : kind == 4 ? 2048 : planes(w, h) * frames, p * 8 + m);
                // Offset fields of the clocks hold small offsets.
                auto zero = [&](int off) { msg.data.replace(off, 3, QByteArray(3, '\0')); };
                if (kind == 4)
                    for (int off : {10, 14, 18})
                        zero(off);
                if (kind == 3) {
                    for (int off : {1, 13, 17, 21})
                        zero(off);
                    for (int k = 0; k < 120; ++k)
                        zero(35 + 4 * k);
                }
                a.messages.append(msg);
            }
            prog.areas.append(a);
        };
        add(1, 0, 0, 256, 64, 2, kFrames);
        add(1, 0, 64, 256, 64, 2, kFrames);
        add(2, 256, 0, 128, 64, 1, 1);
        add(2, 384, 0, 128, 64, 1, 1);
        add(3, 256, 64, 64, 64, 1, 1);
        add(4, 320, 64, 192, 16, 1, 1);
        s.programs.append(prog);
    }
    return s;
}

void BM_NewDataAssembly(benchmark::State &state)
{
    const NewDataScreen s = newDataModel();
    const QDateTime stamp = QDateTime::currentDateTime();
    qint64 bytes = 0;
    for (auto _ : state) {
        QByteArray img = BuildNewDataImage(s, stamp);
        bytes += img.size();
        benchmark::DoNotOptimize(img.data());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_NewDataAssembly)->Unit(benchmark::kMillisecond);

void BM_BADataAssembly(benchmark::State &state)
{
    BADataScreen s;
    s.W = kW;
    s.H = kH;
    s.CDP = 1;
    s.sharedClock = filler(180 * 512, 7);
    for (int p = 0; p < kPrograms; ++p) {
        BADataProgram prog;
        prog.PT = 2;
        prog.PP = QStringLiteral("12024010120241231|21111100|3080000180000|4300");
        for (int k = 0; k < 6; ++k) {
            BADataArea a;
            a.CtrlStyle = k == 4 ? 3 : k == 5 ? 4 : k < 2 ? 1 : 2;
            a.IsTxtGif = k < 2;
            a.Left = (k % 4) * 128;
            a.Top = k < 4 ? 0 : 64;
            a.Width = 128;
            a.Height = 64;
            a.data = filler(a.CtrlStyle == 4 ? 2048 : 128 * 64 / 8 * 2 * (k < 2 ? kFrames : 1), p * 8 + k);
            if (a.CtrlStyle == 4)
                a.data.replace(2, 11, QByteArray(11, '\0')); // the two offset fields
            prog.areas.append(a);
        }
        s.programs.append(prog);
    }
    qint64 bytes = 0;
    for (auto _ : state) {
        QByteArray img = BuildBADataImage(s);
        bytes += img.size();
        benchmark::DoNotOptimize(img.data());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_BADataAssembly)->Unit(benchmark::kMillisecond);

QImage picture(int w, int h, int seed) { return zxbench::noisePicture(w, h, quint32(seed) + 17); }

// The screen both editor benchmarks compile: kPrograms programs of six
// areas each (two subtitles, two pictures, an analog and a digital clock);
// `dress` fills in each area after it is placed.
void buildBenchScreen(zxtest::TestHost &host, const std::function<void(ucLed &, int kind, int program)> &dress)
{
    Settings = LedSettings{};
    host.project().clearScreens();
    host.project().setCurrentScreen(0);
    ScreenRecord &scr = host.project().screen(0);
    scr.InUse = 1;
    scr.CurType = 83;
    scr.Width = kW;
    scr.Height = kH;
    scr.LedType = 2;
    scr.Programs.resize(kPrograms);
    scr.ProgramMax = kPrograms - 1;
    host.canvas.resize(kW, kH);
    host.live = false;
    host.addNode(QStringLiteral("Root"), QStringLiteral("R0"));
    int index = 1;
    for (int p = 0; p < kPrograms; ++p) {
        const QString key = QStringLiteral("c%1").arg(p);
        ProgramRecord &rec = scr.Programs[p];
        rec.PK = key;
        rec.PT = 1;
        rec.PHB = 1;
        rec.PHBT = 6;
        rec.PHBH = 1;
        QStringList list;
        struct A { int kind, x, y, w, h; } areas[] = {
            {1, 0, 0, 256, 64}, {1, 0, 64, 256, 64}, {2, 256, 0, 128, 64},
            {2, 384, 0, 128, 64}, {3, 256, 64, 64, 64}, {4, 320, 64, 192, 16}};
        for (const A &a : areas) {
            ucLed *u = host.addArea(index, a.kind, a.x, a.y, a.w, a.h);
            dress(*u, a.kind, p);
            u->setGeometry(a.x, a.y, a.w, a.h);
            list << QString::number(index++);
        }
        host.addNode(QStringLiteral("R0"), key, list.join(QLatin1Char('|')));
        for (const QString &i : list)
            host.addNode(key, QStringLiteral("m_%1_%2").arg(key, i), i);
    }
}

// Compiles the host's screen once per iteration.
void compileLoop(benchmark::State &state, zxtest::TestHost &host, qint64 &bytes)
{
    for (auto _ : state) {
        const CompileResult r = MakeNewData(host);
        if (!r.ok) {
            state.SkipWithError(r.error.toUtf8().constData());
            break;
        }
        bytes += r.image.size();
    }
    state.SetBytesProcessed(bytes);
}

void BM_MakeNewDataThroughEditor(benchmark::State &state)
{
    zxpeer::AreaDataStandIn areaData{areadata::areaDataBuilders()};
    zxtest::TestHost host;
    host.setAreaData(&areaData);
    const QImage pic = picture(256, 64, 3);
    // Each area packs a picture of its size into planes, once per frame.
    areaData.points = [&pic](ucLed &a) {
        areadata::PackSettings ps;
        ps.kind = a.CtrlStyle();
        ps.planesMinusOne = a.DoubleColor();
        const int frames = a.CtrlStyle() == 1 ? kFrames : 1;
        QByteArray out;
        for (int f = 0; f < frames; ++f)
            out += areadata::packAreaBitmap(pic, std::min(a.width(), 256), std::min(a.height(), 64), ps);
        if (a.CtrlStyle() == 3 || a.CtrlStyle() == 4)
            out.prepend(QByteArray(520, '\0'));
        return out;
    };
    buildBenchScreen(host, [](ucLed &u, int kind, int) {
        if (kind == 1) {
            u.AddMsg(QStringLiteral("second"));
            for (qint16 m = 0; m < 2; ++m) {
                u.ShowMsg(m);
                u.currentMessage().effect = 30;
                u.currentMessage().frameCount = kFrames;
            }
        }
    });
    qint64 bytes = 0;
    compileLoop(state, host, bytes);
}
BENCHMARK(BM_MakeNewDataThroughEditor)->Unit(benchmark::kMillisecond);


// The whole compile with the real area data: subtitles whose entrance is
// exported frame by frame, pictures and clocks rendered and packed by the
// areas themselves.
void BM_MakeNewDataRealAreas(benchmark::State &state)
{
    zxtest::TestHost host;
    QTemporaryDir dir;
    const QString picPath = dir.filePath(QStringLiteral("pic.png"));
    picture(128, 64, 5).save(picPath);
    buildBenchScreen(host, [&](ucLed &u, int kind, int p) {
        if (kind == 1) {
            u.setPrtMsg(QStringLiteral("Zentrix %1").arg(p));
            u.AddMsg(QStringLiteral("Program %1").arg(p));
            for (qint16 m = 0; m < 2; ++m) {
                u.ShowMsg(m);
                u.currentMessage().effect = 31; // exported frame by frame
            }
            u.ShowMsg(0);
        } else if (kind == 2) {
            u.setStretchPic(0);
            u.LoadPic(picPath);
        } else if (kind == 3) {
            u.setPrtMsg(QStringLiteral("12|12|12|12|12|2|3|2|2|0|0|0"));
        } else {
            u.setPrtMsg(QStringLiteral("YYYY年MM月DD日|-1|-1|1|0|12|12|12"));
            u.setFontSize(16);
        }
    });
    qint64 bytes = 0;
    compileLoop(state, host, bytes);
    state.counters["image_bytes"] = double(bytes) / double(std::max<qint64>(1, state.iterations()));
}
BENCHMARK(BM_MakeNewDataRealAreas)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
