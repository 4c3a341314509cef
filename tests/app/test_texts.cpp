#include "apptest.h"

#include "app/mdlIni.h"
#include "app/loadtexts.h"
#include "app/mdlLan.h"
#include "app/owntexts.h"
#include "platform/ansi.h"
#include "platform/errors.h"
#include "common/testutil.h"

#include <QDir>
#include <QRegularExpression>

using namespace zx;

namespace {

// The placeholders and marks of a text that `mark` finds, sorted: what every
// language's wording of the text must carry alike.
QStringList sortedMatches(const QRegularExpression &mark, const QString &text)
{
    QStringList out;
    for (auto it = mark.globalMatch(text); it.hasNext();)
        out << it.next().captured();
    out.sort();
    return out;
}

} // namespace

class Texts : public AppTest {
protected:
    void TearDown() override
    {
        for (auto &t : TextTable[3])
            t.clear();
        for (auto &l : OptionLists[3])
            l.clear();
        for (auto &n : ContentKindNames[3])
            n.clear();
        AppTest::TearDown();
    }
    int errorOf(int listId, const char *positions)
    {
        try {
            OptionTexts(83, listId, QString::fromUtf8(positions));
        } catch (const RuntimeError &e) {
            return e.number();
        }
        return 0;
    }
};

TEST_F(Texts, SlotRulesOfTheBuiltInTables)
{
    EXPECT_EQ(TextOf(0, 453), QStringLiteral("显示屏"));
    EXPECT_EQ(TextOf(1, 453), QStringLiteral("顯示屏"));
    EXPECT_EQ(TextOf(2, 453), QStringLiteral("Screen"));
    EXPECT_EQ(TextOf(0, 704), QStringLiteral("正在加载，请稍后......"));
    EXPECT_EQ(TextOf(2, 704), QStringLiteral("Loading,please wait......"));
    // A relay login text in all three languages.
    EXPECT_EQ(TextOf(0, 14), QStringLiteral("请输入用户代码!"));
    EXPECT_EQ(TextOf(1, 14), QStringLiteral("請輸入用戶代碼!"));
    EXPECT_EQ(TextOf(2, 14), QStringLiteral("Please enter the user code!"));
    // 467 exists in both Chinese slots only; 567 nowhere; 23 is not listed.
    EXPECT_EQ(TextOf(0, 467), QStringLiteral("无法通讯，请检查连线"));
    EXPECT_FALSE(TextOf(1, 467).isEmpty());
    EXPECT_TRUE(TextOf(2, 467).isEmpty());
    for (int s = 0; s < 3; ++s) {
        EXPECT_TRUE(TextOf(s, 567).isEmpty());
        EXPECT_TRUE(TextOf(s, 23).isEmpty());
    }
    // Line breaks are "\n" alone (screen readers read "\n\r" as it stands);
    // a quoted backslash stays.
    EXPECT_EQ(TextOf(0, 46), QStringLiteral("修改【@NAME】的名称\n请输入名称!"));
    QList<int> numbers;
    for (int n = 0; n < TextCount; ++n)
        numbers << n;
    for (int n = ProgramTextBase; n < ProgramTextBase + 200; ++n)
        numbers << n;
    for (int s = 0; s < 3; ++s)
        for (int n : numbers) {
            const QString t = TextOf(s, n);
            // a carriage return only as part of "\r\n"
            EXPECT_EQ(t.count(u'\r'), t.count(QStringLiteral("\r\n"))) << s << " " << n << " " << t.toStdString();
        }
    EXPECT_EQ(TextOf(0, 234), QStringLiteral("总数\\在线\\离线"));
    EXPECT_EQ(TextOf(2, 878), QStringLiteral("\" + \"Add"));
    EXPECT_TRUE(TextOf(0, 933).isEmpty());
    EXPECT_TRUE(TextOf(-1, 0).isEmpty());

    LanIndex = 2;
    EXPECT_EQ(Text(705), QStringLiteral("Zentrix LED Edit System"));
    EXPECT_EQ(OptionList(9), QStringLiteral("1,3,.05,2.5,.5,.25"));
    EXPECT_EQ(OptionList(13), QStringLiteral("Snake,P10,P16 "));
    EXPECT_EQ(OptionItems(30).size(), 58);
    EXPECT_EQ(EffectName(19), QStringLiteral("Continuous Move Left"));
    EXPECT_EQ(ContentKindPrefix(3), QStringLiteral("Dial"));
    EXPECT_EQ(ContentKindPrefix(8), QStringLiteral("Grid"));
    LanIndex = 0;
    EXPECT_EQ(OptionList(9), QStringLiteral("1,2.8,.05,2.5,.5,.25"));
    EXPECT_EQ(OptionItems(30).size(), 59);
    EXPECT_EQ(EffectName(59), QStringLiteral("闪烁"));
    EXPECT_EQ(ContentKindName(5), QStringLiteral("表盘"));
    EXPECT_TRUE(OptionList(29).isEmpty());
    LanIndex = 1;
    EXPECT_EQ(ContentKindPrefix(3), QStringLiteral("錶盤"));
    EXPECT_EQ(OptionList(28), QStringLiteral("紅色,綠色,黃色,蘭色,青色,洋紅色,白色"));
}

// The windows whose texts were once given in Simplified Chinese only (the
// relay windows and dialogs, the relay login, the card network settings, the
// WiFi window, the socket errors): every text they have in Simplified Chinese
// has a Traditional Chinese and an English wording, with the same names to
// fill in, the same line breaks and the same shortcut marks, so that no
// window shows an empty caption or loses a value in another language.
TEST_F(Texts, OnceChineseOnlyWindowsSpeakEveryLanguage)
{
    const struct {
        int first, last;
    } ranges[] = {{0, 21}, {32, 48}, {65, 87}, {144, 352}, {361, 371}, {654, 659}, {662, 671}, {828, 866}, {923, 924}};
    const QRegularExpression mark(QStringLiteral("@[A-Z]+|\\r\\n|\\n|&"));
    auto marks = [&](const QString &t) { return sortedMatches(mark, t); };
    // Leading blanks line a message up under what the program shows before it.
    auto blanks = [](const QString &t) {
        qsizetype n = 0;
        while (n < t.size() && t.at(n) == u' ')
            ++n;
        return n;
    };
    QStringList wrong;
    int filled = 0;
    for (const auto &r : ranges)
        for (int n = r.first; n <= r.last; ++n) {
            const QString sc = TextOf(0, n);
            if (sc.isEmpty()) {
                if (!TextOf(1, n).isEmpty() || !TextOf(2, n).isEmpty())
                    wrong << QStringLiteral("%1: only a translation").arg(n);
                continue;
            }
            ++filled;
            for (int slot : {1, 2}) {
                const QString t = TextOf(slot, n);
                if (t.trimmed().isEmpty())
                    wrong << QStringLiteral("%1: slot %2 empty").arg(n).arg(slot);
                else if (marks(t) != marks(sc))
                    wrong << QStringLiteral("%1: slot %2 has %3, not %4")
                                 .arg(n)
                                 .arg(slot)
                                 .arg(marks(t).join(u' '), marks(sc).join(u' '));
                else if (blanks(sc) > 0 && blanks(t) != blanks(sc))
                    wrong << QStringLiteral("%1: slot %2 starts with %3 blanks, not %4")
                                 .arg(n)
                                 .arg(slot)
                                 .arg(blanks(t))
                                 .arg(blanks(sc));
            }
        }
    EXPECT_GT(filled, 300);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral("; ")).toStdString();
}

TEST_F(Texts, EveryEnglishTextHasChineseWording)
{
    QStringList missing;
    for (int n = 0; n < TextCount; ++n) {
        if (!TextOf(2, n).isEmpty() && (TextOf(0, n).isEmpty() || TextOf(1, n).isEmpty()))
            missing << QString::number(n);
        if (!TextOf(2, n).isEmpty() && TextOf(0, n) == TextOf(2, n) && TextOf(2, n).contains(QRegularExpression("[a-z]{4}")))
            missing << QStringLiteral("%1 (English in slot 0)").arg(n);
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u' ').toStdString();
}

// A program text filled with names and numbers must take the same ones in
// every language, or a translation would drop or misplace them.
TEST_F(Texts, ProgramTextsCarryTheSamePlaceholdersInEveryLanguage)
{
    const QRegularExpression mark(QStringLiteral("%\\d|@N"));
    auto marks = [&](const QString &t) { return sortedMatches(mark, t); };
    int seen = 0;
    for (int n = ProgramTextBase; n < ProgramTextBase + 300; ++n) {
        if (TextOf(2, n).isEmpty())
            continue;
        ++seen;
        EXPECT_FALSE(TextOf(0, n).isEmpty()) << n;
        EXPECT_EQ(marks(TextOf(0, n)), marks(TextOf(2, n))) << n;
        EXPECT_EQ(marks(TextOf(1, n)), marks(TextOf(2, n))) << n;
    }
    EXPECT_GT(seen, 0);
    LanIndex = 3; // a language file shows the English wording
    EXPECT_EQ(Text(ptext::AreaMissing).arg(4), QStringLiteral("area 4 is missing from the file"));
}

// The box an open shows (how a project file was read, what of it could not
// be used, why it gave no project) and the lines of the original kept beside
// it speak of one file: in Traditional Chinese each calls it 檔案, as the
// desktop does, never 文件.
TEST_F(Texts, TheOpensBoxAndTheKeptOriginalCallAFileByOneWordInTraditionalChinese)
{
    LanIndex = 1;
    const QStringList texts = {
        Text(ptext::FileReadAs), Text(ptext::FileBytesDamaged), Text(ptext::FileBytesNotText),
        Text(ptext::NotAProjectFile), Text(ptext::AreaMissing), Text(ptext::XmlEmptyFile), Text(ptext::TableFileMissing),
        Text(ptext::RichTextFileMissing), Text(ptext::ProjectNotOpened), Text(ptext::FileMissing),
        Text(ptext::FileUnreadable), Text(ptext::XmlCutShort), Text(ptext::XmlWrongRoot),
        Text(ptext::ProjectFileUnreadableAgain), Own(OwnText::LoadedWithLosses), Own(OwnText::OriginalWillBeKept),
        Own(OwnText::OriginalKept)};
    for (const QString &t : texts) {
        EXPECT_TRUE(t.contains(QString::fromUtf8("檔案"))) << t.toStdString();
        EXPECT_FALSE(t.contains(QString::fromUtf8("文件"))) << t.toStdString();
    }
}

// Traditional Chinese desktops call a default value 預設值; 默認 is the
// mainland word. The heading of what an open could not use says so, and no
// Traditional text of the program (the numbered tables and their lists, the
// program's texts and its own messages) uses the mainland word.
TEST_F(Texts, TraditionalChineseSaysDefaultAsItsDesktopsDo)
{
    LanIndex = 1;
    EXPECT_EQ(Own(OwnText::LoadedWithLosses).arg(QStringLiteral("a.LED")),
              QString::fromUtf8("檔案 a.LED 中有些內容無法使用，已改用預設值或略去："));
    const QString mainland = QString::fromUtf8("默認");
    QStringList texts;
    for (int n = 0; n < TextCount; ++n)
        texts << TextOf(1, n);
    for (int n = ProgramTextBase; n < ProgramTextBase + 1000; ++n)
        texts << TextOf(1, n);
    for (const QString &list : OptionLists[1])
        texts << list;
    for (const QString &name : ContentKindNames[1])
        texts << name;
    for (int id = 0; id <= int(OwnText::VersionCaption); ++id)
        texts << Own(OwnText(id));
    for (const QString &t : std::as_const(texts))
        EXPECT_FALSE(t.contains(mainland)) << t.toStdString();
}

// Every text slot of the three built-in languages against the slot rules of
// the catalogue: the numbers it lists, the two that exist in both Chinese
// slots only, and 567, listed but empty. The runs the catalogue gives in
// Simplified Chinese only have their English and Traditional wording here
// (OnceChineseOnlyWindowsSpeakEveryLanguage). A text the table gives must
// not be empty, and a slot it does not give must be.
TEST_F(Texts, CatalogueFillsEverySlotItGives)
{
    const std::pair<int, int> notListed[] = {
        {23, 24}, {27, 31}, {42, 45}, {60, 60}, {79, 80}, {101, 103}, {113, 119}, {131, 131}, {137, 138},
        {142, 142}, {316, 317}, {353, 353}, {418, 419}, {462, 463}, {469, 471}, {474, 474}, {506, 506},
        {536, 536}, {584, 586}, {620, 620}, {640, 640}, {642, 642}, {646, 646}, {651, 653}, {688, 688},
        {691, 691}, {708, 708}, {711, 711}, {723, 730}, {756, 756}, {781, 782}, {784, 784}, {786, 786},
        {795, 795}, {797, 798}, {805, 813}, {815, 816}, {870, 870}, {882, 882}, {886, 886}, {888, 893},
        {902, 913}, {921, 922}, {567, 567}};
    auto in = [](const auto &runs, int n) {
        for (const auto &r : runs)
            if (n >= r.first && n <= r.second)
                return true;
        return false;
    };
    QStringList wrong;
    int given = 0;
    for (int n = 0; n < TextCount; ++n) {
        bool want[3] = {true, true, true};
        if (in(notListed, n))
            want[0] = want[1] = want[2] = false;
        else if (n == 467 || n == 733)
            want[2] = false;
        for (int s = 0; s < 3; ++s) {
            given += want[s];
            if (TextOf(s, n).isEmpty() == want[s])
                wrong << QStringLiteral("%1/%2%3").arg(n).arg(s).arg(want[s] ? QStringLiteral(" empty") : QStringLiteral(" set"));
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral(", ")).toStdString();
    // 828 texts listed, 827 of them non-empty: 825 in all three slots, 2 in
    // both Chinese slots.
    EXPECT_EQ(given, 825 * 3 + 2 * 2);
}

// A caption with its shortcut marks, as a label or the status line shows it.
TEST_F(Texts, PlainCaptionShowsTheAmpersandOnceAndNoMark)
{
    const struct {
        const char *caption, *plain;
    } cases[] = {
        {"Red && Green Colors", "Red & Green Colors"},
        {"文件(&F)", "文件(F)"},
        {"&Open", "Open"},
        {"&&&x", "&x"},
        {"A&&", "A&"},
        {"A&", "A&"}, // a last mark marks nothing: kept
        {"", ""},
        {"no mark", "no mark"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlainCaption(QString::fromUtf8(c.caption)), QString::fromUtf8(c.plain)) << c.caption;
}

TEST_F(Texts, OptionTextsLookups)
{
    LanIndex = 2;
    EXPECT_EQ(OptionTexts(83, 1, QStringLiteral("0,2")), QStringLiteral("115200,9600"));
    EXPECT_EQ(OptionTexts(83, 26, QStringLiteral("58")), QStringLiteral("Fan-shaped Open"));
    // The table keeps a caption's "&&"; the lists give the plain text.
    EXPECT_EQ(OptionTexts(83, 2, QStringLiteral("1")), QStringLiteral("Red & Green Colors"));
    EXPECT_EQ(OptionItems(3).value(1), QStringLiteral("Red & Green Colors"));
    EXPECT_EQ(OptionIndex(2, QStringLiteral("Red & Green Colors")), 1);
    EXPECT_EQ(OptionTexts(83, 4, QStringLiteral("1,1,0")), QStringLiteral("Normal,Normal,Mirror"));
    LanIndex = 0;
    EXPECT_EQ(OptionTexts(83, 0, QStringLiteral("4")), QStringLiteral("U盘"));
    EXPECT_EQ(OptionTexts(83, 19, QStringLiteral("5")), QStringLiteral("1000"));
    EXPECT_EQ(OptionTexts(83, 20, QStringLiteral("1")), QStringLiteral("2"));
    EXPECT_EQ(OptionTexts(83, 20, QStringLiteral("5")), QStringLiteral("3"));
    EXPECT_EQ(OptionTexts(83, 1, QStringLiteral(",1,,0")), QStringLiteral("38400,115200"));
    EXPECT_EQ(OptionTexts(83, 2, QString()), QString());
    EXPECT_EQ(OptionTexts(83, 27, QStringLiteral(",")), QString());

    EXPECT_EQ(errorOf(1, "-1"), ErrSubscript);
    EXPECT_EQ(errorOf(1, "30001"), ErrSubscript);
    EXPECT_EQ(errorOf(1, "abc"), ErrTypeMismatch);
    EXPECT_EQ(errorOf(27, "0"), ErrSubscript);
    LanIndex = 3; // an empty list in slot 3
    EXPECT_EQ(errorOf(0, "0"), ErrSubscript);
}

TEST_F(Texts, OptionIndexLookups)
{
    LanIndex = 0;
    EXPECT_EQ(OptionIndex(1, QStringLiteral("9600")), 2);
    EXPECT_EQ(OptionIndex(1, QStringLiteral("4800")), 0);
    LanIndex = 2;
    EXPECT_EQ(OptionIndex(4, QStringLiteral("Normal")), 1);
    EXPECT_EQ(OptionIndex(4, QStringLiteral("normal")), 0);
    EXPECT_EQ(OptionIndex(26, QStringLiteral("Zoom In")), 55);
    EXPECT_THROW(OptionIndex(27, QStringLiteral("x")), RuntimeError);
}

TEST_F(Texts, LocaleChoosesTheSlot)
{
    // 2052 (China) and 1028 (Taiwan) choose the Chinese slots; every other
    // locale, Hong Kong (3076) and Singapore (4100) included, English.
    const struct {
        const char *locale;
        int slot;
    } cases[] = {{"zh_CN", 0}, {"zh_TW", 1}, {"zh_HK", 2}, {"zh_SG", 2}, {"zh_MO", 2}, {"en_US", 2}, {"fr_CA", 2}};
    for (auto c : cases)
        EXPECT_EQ(SlotForLocale(QString::fromLatin1(c.locale)), c.slot) << c.locale;
}

TEST_F(Texts, BuildTextsTakesTheSlotFromCurlan)
{
    const struct {
        const char *curlan; // nullptr: no key
        int slot;
    } cases[] = {{nullptr, 0}, {"", 0}, {"abc", 0}, {"1", 1}, {"2", 2}, {"7", 0}, {"03", 0}, {"-40000", 0}, {"-2", 0}};
    for (auto c : cases) {
        QFile::remove(LedCfgPath());
        if (c.curlan)
            WriteIni(QStringLiteral("Comm"), QStringLiteral("CURLAN"), QString::fromUtf8(c.curlan));
        LanIndex = 9;
        BuildTexts();
        EXPECT_EQ(LanIndex, c.slot) << (c.curlan ? c.curlan : "(none)");
    }
    // The out-of-range values were logged, and the program went on.
    EXPECT_TRUE(zx::ansi::decode(zxtest::readFile(path(QStringLiteral("Error.log"))))
                    .contains(QString::fromUtf8("LedCfg.ini: [Comm] CURLAN=“7”不是可用的语言，已改用简体中文")));
}

TEST_F(Texts, BuildTextsWithALanguageFile)
{
    WriteIni(QStringLiteral("Comm"), QStringLiteral("CURLAN"), QStringLiteral("3"));
    BuildTexts();
    EXPECT_EQ(LanIndex, 2); // no LANFILE
    WriteIni(QStringLiteral("Comm"), QStringLiteral("LANFILE"), path(QStringLiteral("missing.lan")));
    BuildTexts();
    EXPECT_EQ(LanIndex, 2);
    EXPECT_TRUE(TextTable[3][373].isEmpty()); // not read

    ASSERT_TRUE(zxtest::writeFile(path(QStringLiteral("fr.lan")), "[frmMainLan]\r\nmnuF_N=Nouveau\r\n"));
    WriteIni(QStringLiteral("Comm"), QStringLiteral("LANFILE"), path(QStringLiteral("fr.lan")));
    BuildTexts();
    EXPECT_EQ(LanIndex, 3);
    EXPECT_EQ(Text(373), QStringLiteral("Nouveau"));
    EXPECT_EQ(TextOf(2, 373), QStringLiteral("&New")); // built-in slots stay complete
}

TEST_F(Texts, LanguageFileFillsSlotThree)
{
    // GBK bytes: "新建" = D0 C2 BD A8.
    const QByteArray lan = "[strCS]\r\ncsText=Texte\r\ncsDial=Cadran\r\n"
                           "[strPCfg]\r\nstr_PColor2=Rouge,Vert,Jaune,Bleu,Cyan,Magenta,Blanc\r\n"
                           "str_PShowStyle=A,B\r\n"
                           "[frmMainLan]\r\nmnuF_N=\xd0\xc2\xbd\xa8\r\nRtxtPath=Fichier\r\ncmdEditRtxt=Editer\r\n"
                           "SysStatus10=Choisi:@SKB\r\n"
                           "[frmWiFiLan]\r\nlb`=Backquote\r\nlb0=Label\r\n"
                           "[frmMoreLan]\r\nlb=More label\r\n"
                           "[frmGPWDLan]\r\nMsg0=Code?\r\n"
                           "[frmADCLan]\r\nmsg0=Nom\r\n"
                           "[frmSplashLan]\r\nMsg=Chargement\r\nlbPN=Zentrix\r\n";
    ASSERT_TRUE(zxtest::writeFile(path(QStringLiteral("a.lan")), lan));
    TextTable[3][7] = QStringLiteral("kept");
    ASSERT_TRUE(LoadLanguageFile(path(QStringLiteral("a.lan"))));
    const auto &t = TextTable[3];
    EXPECT_EQ(ContentKindNames[3][0], QStringLiteral("Texte"));
    EXPECT_EQ(ContentKindNames[3][5], QStringLiteral("Cadran"));
    EXPECT_TRUE(ContentKindNames[3][1].isEmpty());
    EXPECT_EQ(OptionLists[3][28], QStringLiteral("Rouge,Vert,Jaune,Bleu,Cyan,Magenta,Blanc"));
    EXPECT_EQ(OptionLists[3][30], QStringLiteral("A,B"));
    EXPECT_EQ(OptionLists[3][9], QStringLiteral("1,2.8,.05,2.5,.5,.25")); // slot 0's value
    EXPECT_EQ(OptionLists[3][2], QStringLiteral("115200,38400,9600"));
    EXPECT_EQ(OptionLists[3][0], OptionLists[0][0]);
    EXPECT_TRUE(OptionLists[3][29].isEmpty());
    EXPECT_TRUE(OptionLists[3][1].isEmpty()); // key missing
    EXPECT_EQ(t[373], QStringLiteral("新建"));
    EXPECT_EQ(t[523], QStringLiteral("Fichier"));
    EXPECT_EQ(t[524], QStringLiteral("Editer"));
    EXPECT_EQ(t[477], QStringLiteral("Choisi:@SKB"));
    EXPECT_EQ(t[835], QStringLiteral("Backquote"));
    EXPECT_EQ(t[834], QStringLiteral("Label"));
    EXPECT_EQ(t[657], QStringLiteral("More label"));
    EXPECT_EQ(t[14], QStringLiteral("Code?"));
    EXPECT_EQ(t[46], QStringLiteral("Nom"));
    EXPECT_EQ(t[704], QStringLiteral("Chargement"));
    EXPECT_EQ(t[360], QStringLiteral("*.xls|*.xls"));
    EXPECT_EQ(t[647], QStringLiteral("*.jpg;*.bmp;*.jpeg"));
    EXPECT_EQ(t[464], QStringLiteral("Version(S)："));
    EXPECT_EQ(t[465], QStringLiteral("Version(C)："));
    EXPECT_EQ(t[7], QStringLiteral("kept")); // a slot no key fills is not written

    // A second file without mnuF_N empties that slot.
    ASSERT_TRUE(zxtest::writeFile(path(QStringLiteral("b.lan")), "[frmMainLan]\r\nmnuF_O=Ouvrir\r\n"));
    ASSERT_TRUE(LoadLanguageFile(path(QStringLiteral("b.lan"))));
    EXPECT_TRUE(t[373].isEmpty());
    EXPECT_EQ(t[375], QStringLiteral("Ouvrir"));
    EXPECT_TRUE(ContentKindNames[3][0].isEmpty());
}

TEST_F(Texts, LanguageFileEdgeCases)
{
    TextTable[3][373] = QStringLiteral("before");
    EXPECT_FALSE(LoadLanguageFile(QString()));
    EXPECT_FALSE(LoadLanguageFile(path(QStringLiteral("none.lan"))));
    EXPECT_FALSE(LoadLanguageFile(m_dir.path())); // a folder
    EXPECT_EQ(TextTable[3][373], QStringLiteral("before"));

    ASSERT_TRUE(zxtest::writeFile(path(QStringLiteral("empty.lan")), QByteArray()));
    ASSERT_TRUE(LoadLanguageFile(path(QStringLiteral("empty.lan"))));
    EXPECT_TRUE(TextTable[3][373].isEmpty());
    EXPECT_EQ(TextTable[3][360], QStringLiteral("*.xls|*.xls"));
    EXPECT_EQ(OptionLists[3][17], QStringLiteral("6*7*8*9*10*11*12*13*14*15*28*29*30*31"));

    // Damaged: binary noise, broken GBK, a line of 5000 bytes, no line ends.
    QByteArray noise("[frmMainLan]\nmnuF_N=");
    noise += QByteArray(5000, 'x') + "\n\x81\x00\xff[\xfe]=\x80\nmnuF_O=\xd0";
    for (int i = 0; i < 256; ++i)
        noise += char(i);
    ASSERT_TRUE(zxtest::writeFile(path(QStringLiteral("noise.lan")), noise));
    ASSERT_TRUE(LoadLanguageFile(path(QStringLiteral("noise.lan"))));
    EXPECT_EQ(TextTable[3][373], QString(999, u'x')); // cut like every ini value
}

// Keys picked from the far ends of the runs of the language-file key map,
// with the slots worked out from the key list by hand.
TEST_F(Texts, LanguageFileKeyRunsLandInTheirSlots)
{
    const struct {
        const char *section, *key;
        int slot;
    } cases[] = {
        {"frmGPRSLan", "txtState37", 200}, {"frmGPRSLan", "msg64", 315},     {"frmGPRSLan", "msg67", 318},
        {"frmGPRSLan", "msg81", 332},      {"frmGPRSLan", "lvCap15", 162},   {"frmMainLan", "DIalCmbColor4", 601},
        {"frmMainLan", "SysStatus0", 467}, {"frmMainLan", "mnuEditA10", 416}, {"frmstLan", "lbS_Msg9", 826},
        {"frmstLan", "strSSTab2", 711},    {"frmstLan", "cmbFast6", 729},    {"frmstLan", "strCmb13", 747},
        {"frmCKZDLan", "CKMsgExtra", 119}, {"frmCKZDLan", "CKMsg25", 118},   {"clsCommLan", "strErrMsg3", 928},
        {"frmWiFiLan", "Msg21", 864},      {"mdlSOCK", "Msg1", 924},         {"frmULan", "Msg", 932},
    };
    QByteArray lan;
    for (const auto &c : cases)
        lan += QByteArray("[") + c.section + "]\r\n" + c.key + "=v" + QByteArray::number(c.slot) + "\r\n";
    ASSERT_TRUE(zxtest::writeFile(path(QStringLiteral("runs.lan")), lan));
    ASSERT_TRUE(LoadLanguageFile(path(QStringLiteral("runs.lan"))));
    for (const auto &c : cases)
        EXPECT_EQ(TextTable[3][size_t(c.slot)], QStringLiteral("v%1").arg(c.slot)) << c.key;
}

// Every text whose Chinese wording is quoted beside its number holds exactly
// that wording in the built-in Chinese tables (fixtures/quoted_texts.tsv).
TEST_F(Texts, QuotedChineseWordingIsTheTablesWording)
{
    QFile f(QStringLiteral(ZX_FIXTURES "/quoted_texts.tsv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList wrong;
    int rows = 0;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        QStringList p = line.split(u'\t');
        ASSERT_EQ(p.size(), 3) << line.toStdString();
        for (QString &text : p)
            text.replace(QStringLiteral("\\n"), QStringLiteral("\n")).replace(QStringLiteral("\\r"), QStringLiteral("\r"));
        const int n = p[0].toInt();
        ++rows;
        if (TextOf(0, n) != p[1] || TextOf(1, n) != p[2])
            wrong << QStringLiteral("%1: %2/%3").arg(n).arg(TextOf(0, n), TextOf(1, n));
    }
    EXPECT_GT(rows, 200);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral(", ")).toStdString();
    // A few the users meet first, and the About window's button.
    EXPECT_EQ(TextOf(0, 407), QStringLiteral("添加字幕区域"));
    EXPECT_EQ(TextOf(1, 407), QStringLiteral("添加字幕區域"));
    EXPECT_EQ(TextOf(0, 387), QStringLiteral("设置屏参(&P)"));
    EXPECT_EQ(TextOf(0, 25), QStringLiteral("关闭"));
    EXPECT_EQ(TextOf(1, 25), QStringLiteral("關閉"));
}
