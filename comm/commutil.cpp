#include "comm/commutil.h"

#include "app/errorlog.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "platform/ansi.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/inifile.h"
#include "platform/programfolder.h"

#include <QFile>
#include <QHash>

namespace zx::comm {

qint16 toInt(const QString &v) { return zx::ToInt(v); }
qint32 toLong(const QString &v) { return zx::ToLong(v); }
double toDouble(const QString &v) { return zx::ToDouble(v); }

QString readCfg(const QString &section, const QString &key) { return zx::ReadIni(section, key); }

qint32 readCfgNumber(const QString &key, qint32 def)
{
    const qint32 v = toLong(readCfg(QStringLiteral("Comm"), key));
    return v == 0 ? def : v;
}

void logError(const QString &where, int number, const QString &description)
{
    zx::LogError(where, number, description);
}

namespace {
std::function<QString(int)> &textSource()
{
    static std::function<QString(int)> s;
    return s;
}

struct Pair {
    const char *zh;
    const char *en;
};
const QHash<int, Pair> &builtinTexts()
{
    static const QHash<int, Pair> t = {
        {472, {"正在等待发送，请稍等......", "Waiting to send, please wait......"}},
        {473, {"正在发送数据，请稍等......", "Sending data, please wait......"}},
        {621, {"不保存本屏数据吗?", "Do not save the data?"}},
        {622, {"显示屏@C节目数据超过@MM，无法发送，请重新设计节目！",
               "The program data of screen @C exceeds @MM and cannot be sent, please redesign the program!"}},
        {623, {"发送成功!", "Send success!"}},
        {645, {"发送失败，请确保卡已连接", "Send failed, please make sure the controller is connected"}},
        {799, {"设备IP不存在，请重新设置！", "The device IP does not exist, please set it again!"}},
        {883, {"文件保存为 @F", "The file is saved to @F"}},
        {914, {"未找到可用串口！", "Can not find serials"}},
        {915, {"找到卡连接在【COM@N】，是否使用【COM@N】进行通讯？\n\r\n\r选择【是】使用该串口进行通讯。\n\r"
               "选择【否】继续搜索可用串口。\n\r选择【取消】则取消发送。",
               "Find controller on serial [COM@N]，use[COM@N]？\n\r\n\rPress [Yes] to use the serial。\n\r"
               "Press [No]to find other serials。\n\rPress[Cancel] to abort send。"}},
        {916, {"未找到卡。\n\r【COM@N】不可用，原因是：@M", "Can not find controller,\n\rserial [COM@N]：@M"}},
        {917, {"未找到其他可用串口，是否使用【COM@N】进行通讯？", "Can not find more serials，use[COM@N]?"}},
        {918, {"未找到卡，请检查串口及串口线是否正确！", "Can not find controller,please check cable!"}},
        {920, {"请选择文件夹", "Please select directory"}},
        {923, {"电脑IP未知，请检查本地连接!", ""}},
        {924, {"IP不存在，请检查控制卡IP！", ""}},
        {925, {"端口已打开！", "Port already open!"}},
        {926, {"无效端口号！", "Invalid port number!"}},
        {927, {"设置串口参数出错。", "Set param error!"}},
        {928, {"设置串口超时出错。", "Set Timeout error!"}},
    };
    return t;
}
} // namespace

QString text(int slot)
{
    if (textSource())
        return textSource()(slot);
    const QString t = zx::Text(slot);
    if (!t.isEmpty())
        return t;
    // Slots the text table holds for language 0 only (923, 924) fall back here.
    const auto it = builtinTexts().constFind(slot);
    if (it == builtinTexts().constEnd())
        return {};
    return QString::fromUtf8(zx::LanIndex >= 2 ? it->en : it->zh);
}

void setTextSource(const std::function<QString(int)> &source) { textSource() = source; }

qint32 baudOfIndex(qint32 index)
{
    static const qint32 list[] = {115200, 38400, 9600};
    if (index < 0)
        index = 0;
    return list[qMin<qint32>(index, 2)];
}

// ---- busy flag ----------------------------------------------------------
namespace {
int g_holders = 0;
bool g_foreign = false;
} // namespace

bool linkBusy() { return g_holders > 0 && g_foreign; }

BusyScope::BusyScope() : m_acquired(!linkBusy())
{
    if (m_acquired)
        ++g_holders;
}

BusyScope::~BusyScope()
{
    if (m_acquired)
        --g_holders;
}

ForeignScope::ForeignScope() : m_prev(g_foreign) { g_foreign = true; }
ForeignScope::~ForeignScope() { g_foreign = m_prev; }

bool waitMs(qint64 ms, const std::function<bool()> &done)
{
    ForeignScope f;
    return zx::clock::wait(ms, done);
}

void pauseMs(qint64 ms)
{
    if (ms > 0)
        zx::clock::sleep(ms);
}

void pumpEvents()
{
    ForeignScope f;
    zx::clock::doEvents();
}

} // namespace zx::comm
