#include "app/owntexts.h"

#include "app/globals.h"

namespace zx {

QString Own(OwnText id)
{
    struct Row {
        const char *sc, *tc, *en;
    };
    static const Row rows[] = {
        {"该显示屏通过服务器通讯，命令不能在局域网内发送，请在GPRS发送窗口中发送。",
         "該顯示屏通過服務器通訊，命令不能在局域網內發送，請在GPRS發送窗口中發送。",
         "This screen is reached through a server; the command is not sent on the local network. Send it from "
         "the relay send window."},
        {"GPRS发送窗口尚不可用，命令已写入GPRSCMD文件，但未发送。",
         "GPRS發送窗口尚不可用，命令已寫入GPRSCMD文件，但未發送。",
         "The relay send window is not available yet; the command was written to the file GPRSCMD but not sent."},
        {"U盘通讯方式不能直接接收此命令，未发送。", "U盤通訊方式不能直接接收此命令，未發送。",
         "A screen on a USB disk cannot take this command directly; nothing was sent."},
        {"发送失败！", "發送失敗！", "Sending failed!"},
        {"端口号必须是1到65535之间的数字。", "端口號必須是1到65535之間的數字。", "The port must be a number from 1 to 65535."},
        {"名称和地址中不能含有控制字符。", "名稱和地址中不能含有控制字符。",
         "Names and addresses must not contain control characters."},
        {"配置文件中该模组没有宽度或高度。", "配置文件中該模組沒有寬度或高度。",
         "The capability file gives this module no width or height."},
        {"该窗口尚不可用。", "該窗口尚不可用。", "This window is not available yet."},
        {"请先配置计算机IP地址", "請先配置計算機IP地址", "Please give this computer an IP address first."},
    };
    const Row &r = rows[int(id)];
    return QString::fromUtf8(LanIndex == 0 ? r.sc : LanIndex == 1 ? r.tc : r.en);
}

} // namespace zx
