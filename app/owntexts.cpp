/*
 * Gives this program's messages that have no number in the text tables, in the three built-in
 * languages. Own indexes a static table by the OwnText value and picks the column by LanIndex.
 * Placeholders such as %1 are left for the caller to fill.
 */
#include "app/owntexts.h"

#include "app/globals.h"

namespace zx {

QString Own(OwnText id)
{
    // One message in Simplified Chinese, Traditional Chinese and English, as UTF-8 literals.
    struct Row {
        const char *sc, *tc, *en;
    };
    // One row per OwnText value, in the enum's order, since a row is found by the value's number;
    // a new value needs its row at the same position.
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
        {"文件 %1 中有些内容无法使用，已改用默认值或略去：", "檔案 %1 中有些內容無法使用，已改用預設值或略去：",
         "Some of the file %1 could not be used; defaults were taken or the parts left out:"},
        {"……另有 %1 条，全部记录在 Error.log 中。", "……另有 %1 條，全部記錄在 Error.log 中。",
         "... and %1 more; all of them are in Error.log."},
        {"第一次保存覆盖该文件之前，原文件将保留为 %1。", "第一次保存覆蓋該檔案之前，原檔案將保留為 %1。",
         "Before the first save over this file, the original is kept as %1."},
        {"保存前已将原文件保留为 %1。", "保存前已將原檔案保留為 %1。", "The original file was kept as %1 before saving."},
        {"服务器和DNS地址必须是IP地址或域名。", "服務器和DNS地址必須是IP地址或域名。",
         "The server and DNS boxes take an IP address or a host name."},
        {"服务器没有应答登录请求，连接已断开，请稍后重试！", "服務器沒有應答登錄請求，連接已斷開，請稍後重試！",
         "The server did not answer the login; the connection was closed. Please try again later."},
        {"服务器没有返回模块列表，请重试！", "服務器沒有返回模塊列表，請重試！",
         "The server did not send the module list; please try again."},
        {"未收到服务器应答，节目可能未上传", "未收到服務器應答，節目可能未上傳",
         "No answer from the server; the program may not have arrived"},
        {"服务器关闭了连接。", "服務器關閉了連接。", "The server closed the connection."},
        {"没有找到帮助文件（help.html、help.htm 或 help.pdf），请将它放在 %1 中。",
         "沒有找到幫助文件（help.html、help.htm 或 help.pdf），請將它放在 %1 中。",
         "No help file (help.html, help.htm or help.pdf) was found in %1."},
        {"版本 %1", "版本 %1", "Version %1"},
    };
    // The id's number is the row index, so id must be one of the declared OwnText values.
    const Row &r = rows[int(id)];
    // LanIndex 0 and 1 pick the Chinese columns; 2, the language-file slot 3 and any other value
    // show English.
    return QString::fromUtf8(LanIndex == 0 ? r.sc : LanIndex == 1 ? r.tc : r.en);
}

} // namespace zx
