#pragma once
// A compile host over a plain project tree, real area controls on a canvas
// and a hidden background area, with the area data source replaced by small
// deterministic byte makers so that images can be worked out by hand.
#include "compiler/Compiler.h"
#include "compiler/CompilerCommon.h"

#include "app/globals.h"
#include "app/mdlLan.h"
#include "project/ProjectModel.h"
#include "area/ucLed.h"
#include "project/TreeView.h"

#include <QStringList>
#include <QWidget>
#include <map>

namespace zxtest {

class TestHost : public zx::CompilerHost {
public:
    // The host compiles `project` (its own when none is named).
    explicit TestHost(zx::ProjectModel &project) : m_project(project) { init(); }
    TestHost() : m_project(m_own) { init(); }
    void init()
    {
        canvas.resize(64, 16);
        bk = new ucLed(&canvas);
        bk->hide();
        tv.Add(QString(), QStringLiteral("Root"), QStringLiteral("Root"));
    }
    ~TestHost() override = default;

    QWidget canvas;
    TreeView tv;
    std::map<int, ucLed *> areas;
    std::map<QString, QVector<int>> lists; // areas of each program
    ucLed *bk = nullptr;
    bool live = true;
    double rom = 8;
    QDateTime stamp{QDate(2024, 6, 1), QTime(9, 30, 0, 5)};
    QString overlap, fixedProgram; // what FindOverlap and fixPlayTypes answer
    QStringList infos, selected, placed; // selected: the nodes the compile selected, in order
    int closed = 0, progressHidden = 0;

    // A program node ("c...") takes `tag` as its area list ("2|1"), an area
    // node ("m...") as the element number it names.
    TreeNode *addNode(const QString &parent, const QString &key, const QString &tag = QString())
    {
        TreeNode *n = tv.Add(parent, key, key);
        if (key.startsWith(QLatin1Char('c'))) {
            QVector<int> list;
            for (const QString &part : tag.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
                bool ok = false;
                const int v = part.trimmed().toInt(&ok);
                list.append(ok ? v : -1);
            }
            lists[key] = list;
        } else {
            n->Tag = tag;
        }
        return n;
    }
    ucLed *addArea(int index, int kind, int x, int y, int w, int h)
    {
        auto *a = new ucLed(&canvas);
        a->setCtrlStyle(kind);
        a->setGeometry(x, y, w, h);
        a->show();
        areas[index] = a;
        return a;
    }

    zx::ProjectModel &project() override { return m_project; }
    TreeView &tree() override { return tv; }
    ucLed *area(int i) override
    {
        auto it = areas.find(i);
        return it == areas.end() ? nullptr : it->second;
    }
    int areaUpperBound() override { return areas.empty() ? 0 : areas.rbegin()->first; }
    // The compile's selection is the model's business: recorded, nothing else.
    void select(TreeNode *n) override { selected << n->Key(); }
    void setSelectedArea(ucLed *) override {}
    QVector<int> areasOf(const TreeNode *n) override
    {
        const auto it = lists.find(n->Key());
        return it == lists.end() ? QVector<int>() : it->second;
    }
    void placeArea(int i, const QRect &r) override
    {
        placed << QStringLiteral("%1:%2,%3 %4x%5").arg(i).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        area(i)->setGeometry(r);
    }
    ucLed &backgroundArea() override { return *bk; }
    int canvasWidth() override { return canvas.width(); }
    int canvasHeight() override { return canvas.height(); }
    bool liveChecks() override { return live; }
    void hideProgress() override { ++progressHidden; }
    QString FindOverlap() override { return overlap; }
    QString fixPlayTypes() override { return fixedProgram; }
    int screenOfArea(int i) override
    {
        for (TreeNode *n : tv.Nodes())
            if (n->Key().startsWith(QLatin1Char('m')) && n->Tag == QString::number(i))
                return n->Parent()->Parent()->Key().mid(1).toInt();
        return 0;
    }
    void information(const QString &t) override { infos << t; }
    double romSize(int) override { return rom; }
    void closeLinks() override { ++closed; }
    QString text(int slot) override
    {
        if (slot == 622)
            return QStringLiteral("Screen @C needs more than @M MB");
        if (slot == zx::ptext::AreaGaveNoData)
            return QStringLiteral("%1 gave no data. %2");
        return QStringLiteral("<%1>").arg(slot);
    }
    QDateTime now() override { return stamp; }

private:
    zx::ProjectModel m_own;
    zx::ProjectModel &m_project;
};

} // namespace zxtest
