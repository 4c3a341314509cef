#include "project/ProjectFile.h"

#include "app/loadtexts.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "platform/files.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QXmlStreamReader>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

namespace zx::projectfile {

// ---- writer -----------------------------------------------------------------
namespace {

bool xmlCharOk(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

void appendEscaped(QByteArray &out, const QString &text)
{
    QString esc;
    esc.reserve(text.size() + 8);
    for (auto it = text.cbegin(); it != text.cend(); ++it) {
        char32_t c = it->unicode();
        if (it->isHighSurrogate() && it + 1 != text.cend() && (it + 1)->isLowSurrogate()) {
            esc.append(*it);
            ++it;
            esc.append(*it);
            continue;
        }
        if (it->isSurrogate() || !xmlCharOk(c))
            continue; // XML cannot carry it
        switch (c) {
        case '&': esc.append(QLatin1String("&amp;")); break;
        case '<': esc.append(QLatin1String("&lt;")); break;
        case '>': esc.append(QLatin1String("&gt;")); break;
        case '\r': esc.append(QLatin1String("&#13;")); break;
        default: esc.append(*it);
        }
    }
    out.append(esc.toUtf8());
}

} // namespace

Writer::Writer() { m_body.reserve(4096); }

void Writer::add(const QString &key, const QString &value)
{
    const QByteArray name = key.toUtf8();
    m_body.append("    <");
    m_body.append(name);
    if (value.isEmpty()) {
        m_body.append("/>\r\n");
    } else {
        m_body.append('>');
        appendEscaped(m_body, value);
        m_body.append("</");
        m_body.append(name);
        m_body.append(">\r\n");
    }
    ++m_count;
}

QByteArray Writer::bytes() const
{
    QByteArray out;
    out.reserve(m_body.size() + 64);
    // The declaration names the encoding, so the reader takes the file as
    // written and never weighs it against the code page.
    out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<VaDuv>\r\n");
    out.append(m_body);
    out.append("</VaDuv>\r\n");
    return out;
}

// ---- value codings ------------------------------------------------------------
QString formatR4(float value)
{
    if (value == 0.0f || !std::isfinite(value))
        return QStringLiteral("0");
    QString s = QString::number(double(value), 'g', 7);
    const int e = s.indexOf(u'e');
    if (e >= 0)
        s[e] = u'E';
    return s;
}

QString formatInt(qint64 value) { return QString::number(value); }

QString formatBool(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

QString encodeSpaces(const QString &text)
{
    QString s = text;
    return s.replace(u' ', QStringLiteral("_CHR(_32_)_"));
}

QString decodeSpaces(const QString &text)
{
    QString s = text;
    return s.replace(QStringLiteral("_CHR(_32_)_"), QStringLiteral(" "));
}

void swapNumbers(QString &a, QString &b)
{
    const QString old = a;
    a = b;
    const auto v = parseNumber(old);
    const double r = v ? RoundHalfEven(*v) : 0.0;
    b = QString::number(r >= -2147483648.0 && r <= 2147483647.0 ? qint32(r) : 0);
}

std::optional<double> parseNumber(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)([eE][+-]?\\d+)?$"));
    QString t = text.trimmed();
    if (t.isEmpty() || !re.match(t).hasMatch())
        return std::nullopt;
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

namespace {
template <typename T>
std::optional<T> readInteger(const QString &text)
{
    const auto v = parseNumber(text);
    if (!v)
        return std::nullopt;
    const double r = zx::RoundHalfEven(*v);
    if (r < double(std::numeric_limits<T>::min()) || r > double(std::numeric_limits<T>::max()))
        return std::nullopt;
    return T(r);
}
} // namespace

std::optional<qint16> readI2(const QString &text) { return readInteger<qint16>(text); }
std::optional<qint32> readI4(const QString &text) { return readInteger<qint32>(text); }

std::optional<float> readR4(const QString &text)
{
    const auto v = parseNumber(text);
    if (!v || std::fabs(*v) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return float(*v);
}

std::optional<bool> readBool(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (const auto v = parseNumber(t))
        return *v != 0.0;
    return std::nullopt;
}

bool readIsTrue(const QString &text) { return text == QLatin1String("True"); }

qint16 fileToInt(const QString &text)
{
    const auto v = parseNumber(text);
    if (!v || *v > 30000.0)
        return 0;
    const double r = zx::RoundHalfEven(*v);
    if (r < -32768.0)
        return 0;
    return qint16(r);
}

qint32 fileToLong(const QString &text)
{
    return readI4(text).value_or(0);
}

// ---- paths ------------------------------------------------------------------
QString fileNamePart(const QString &path)
{
    const int i = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return i < 0 ? path : path.mid(i + 1);
}

QString folderPart(const QString &path)
{
    const int i = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return i < 0 ? QString() : path.left(i);
}

// ---- reports of values -------------------------------------------------------
QString invalidValueLine(const QString &key, const QString &text, const QString &dflt)
{
    return Text(ptext::ValueNotValid).arg(key, shownValue(text), dflt.isEmpty() ? QStringLiteral("0") : dflt);
}

namespace {

// The text with its direction controls balanced, so that nothing it opens
// reaches past it and nothing in it closes what the text around it opened:
// a terminator with nothing of its kind open is left out, and whatever is
// still open at the end is closed (embeddings and overrides by U+202C,
// isolates by U+2069). An isolate's end closes the embeddings inside it.
QString balancedDirection(const QString &text)
{
    enum Open : char { Embedding, Isolate };
    QString out;
    out.reserve(text.size() + 2);
    QVector<Open> open;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 0x202A: case 0x202B: case 0x202D: case 0x202E: // LRE RLE LRO RLO
            open.append(Embedding);
            break;
        case 0x2066: case 0x2067: case 0x2068: // LRI RLI FSI
            open.append(Isolate);
            break;
        case 0x202C: // PDF: closes an embedding opened since the last isolate
            if (open.isEmpty() || open.last() != Embedding)
                continue;
            open.removeLast();
            break;
        case 0x2069: // PDI: closes the last isolate and all opened since
            if (!open.contains(Isolate))
                continue;
            while (open.takeLast() != Isolate) {
            }
            break;
        default:
            break;
        }
        out.append(c);
    }
    while (!open.isEmpty())
        out.append(open.takeLast() == Embedding ? QChar(0x202C) : QChar(0x2069));
    return out;
}

} // namespace

QString shownValue(const QString &text)
{
    // The head: the first ShownValueLength characters as the user sees them
    // (a letter with its marks, a joined emoji), never more than
    // ShownValueUnits code units.
    qsizetype head = text.size();
    if (text.size() > ShownValueLength) {
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
        qsizetype last = 0;
        for (qsizetype n = 0; n < ShownValueLength; ++n) {
            const qsizetype next = graphemes.toNextBoundary();
            if (next < 0 || next > ShownValueUnits)
                break;
            last = next;
        }
        if (last == 0) {
            // One character longer than a line may show: cut inside it, at
            // a whole code point.
            last = ShownValueUnits;
            if (text.at(last - 1).isHighSurrogate())
                --last;
        }
        head = last;
    }
    QString shown = text.left(head);
    if (head < text.size()) {
        // A cut that ends on a joiner would join the ellipsis.
        while (!shown.isEmpty() && (shown.back() == QChar(0x200D) || shown.back() == QChar(0x200C)))
            shown.chop(1);
    }
    shown = balancedDirection(shown);
    if (head < text.size())
        shown += u'…';
    return QChar(0x2068) + shown + QChar(0x2069);
}

void ValueLines::finish()
{
    if (m_count <= LinesPerValue)
        return;
    const QString more = QLocale(QLocale::English).toString(m_count - LinesPerValue); // grouped by thousands
    m_report << (m_key.isEmpty() ? Text(ptext::MoreFaultsListed).arg(more) : Text(ptext::MoreFaultsOfValue).arg(m_key, more));
}

QString Document::error() const
{
    if (m_status == WrongRoot)
        return Text(ptext::XmlWrongRoot).arg(m_root);
    if (m_reason == ptext::XmlCutShort)
        return Text(m_reason).arg(m_line);
    if (m_reason == ptext::XmlNotWellFormed)
        return Text(m_reason).arg(m_line).arg(m_column);
    return m_reason ? Text(m_reason) : QString();
}

Document Document::load(const QString &path)
{
    // A FIFO or a device is refused unread: its read could wait for ever.
    QFile f;
    const files::Fault fault = path.isEmpty() ? files::Fault{ENOENT, path} : files::openForReading(f, path);
    if (fault) {
        Document d;
        d.m_reason = fault.code == files::NotRegularFile ? ptext::FileNotRegular
                     : !QFileInfo::exists(path)          ? ptext::FileMissing
                                                         : ptext::FileUnreadable;
        return d;
    }
    return parse(f.readAll());
}

Document Document::parse(const QByteArray &bytes)
{
    Document d;
    if (bytes.trimmed().isEmpty()) {
        d.m_reason = ptext::XmlEmptyFile;
        return d;
    }
    QVector<DamagedBytes> damage;
    QString text = decodeFileText(bytes, &damage, &d.m_reading);
    // The text is decoded already: an encoding named by a declaration must
    // not be applied a second time.
    qsizetype declaration = 0;
    if (text.startsWith(QLatin1String("<?xml"))) {
        const int end = text.indexOf(QLatin1String("?>"));
        if (end > 0) {
            declaration = end + 2;
            text.remove(0, declaration);
        }
    }
    QXmlStreamReader xml(text);
    xml.setNamespaceProcessing(false);

    // All character data below the root's children goes once into one text;
    // an element's content is the stretch of that text between its start and
    // its end, so memory stays linear however deeply elements nest.
    struct Open {
        qsizetype start; // offset into all, -1 when not the first of its name
        int slot;        // index into found
    };
    QVector<Open> stack;
    QString all;
    QHash<QString, Span> found;
    QVector<QString> order;
    int depth = 0;
    qsizetype rootEnd = -1; // where the root element ends in text
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            d.m_reason = ptext::XmlDoctype;
            return d;
        case QXmlStreamReader::EntityReference:
            d.m_reason = ptext::XmlEntity;
            return d;
        case QXmlStreamReader::StartElement: {
            if (depth == 0) {
                d.m_root = xml.name().toString();
            } else {
                const QString name = xml.name().toString();
                Open o{-1, -1};
                if (!found.contains(name)) {
                    o = {all.size(), int(order.size())};
                    found.insert(name, Span{all.size(), 0});
                    order.append(name);
                }
                stack.append(o);
            }
            ++depth;
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            if (depth == 0)
                rootEnd = xml.characterOffset();
            if (!stack.isEmpty() && depth >= 1) {
                const Open o = stack.takeLast();
                if (o.start >= 0)
                    found[order[o.slot]].length = all.size() - o.start;
            }
            break;
        case QXmlStreamReader::Characters:
            if (depth >= 2)
                all.append(xml.text());
            break;
        default:
            break;
        }
    }
    bool failed = xml.hasError();
    if (failed && rootEnd >= 0) {
        // Damaged bytes after the root's end (a character cut there) are
        // left out; what remains must still be what may follow a root.
        QString after = text.mid(rootEnd);
        if (after.contains(QChar::ReplacementCharacter)) {
            after.remove(QChar::ReplacementCharacter);
            QXmlStreamReader rest(QStringLiteral("<r/>") + after);
            while (!rest.atEnd())
                rest.readNext();
            failed = rest.hasError();
        }
    }
    if (failed || d.m_root.isEmpty()) {
        if (failed) {
            // A file that ends inside the document was cut short (a copy or a
            // save that broke off); anything else is not XML of this kind.
            d.m_reason = xml.error() == QXmlStreamReader::PrematureEndOfDocumentError ? ptext::XmlCutShort
                                                                                        : ptext::XmlNotWellFormed;
            d.m_line = xml.lineNumber();
            d.m_column = xml.columnNumber();
        } else {
            d.m_reason = ptext::XmlNoRoot;
        }
        d.m_status = NoDocument;
        return d;
    }
    d.m_status = d.m_root == QLatin1String("VaDuv") ? Ok : WrongRoot;
    all.squeeze();
    d.m_text = std::move(all);
    d.m_index = std::move(found);
    // The damage counted is the document's, up to the root's end.
    qsizetype damaged = 0;
    for (const DamagedBytes &b : std::as_const(damage))
        if (b.at - declaration < rootEnd)
            damaged += b.bytes;
    d.m_damagedBytes = damaged;
    if (damaged > 0) {
        // The keys whose values hold a damaged byte, in file order.
        QVector<std::pair<qsizetype, QString>> hit;
        for (auto it = d.m_index.cbegin(); it != d.m_index.cend(); ++it)
            if (QStringView(d.m_text).mid(it->start, it->length).contains(QChar::ReplacementCharacter))
                hit.append({it->start, it.key()});
        std::sort(hit.begin(), hit.end());
        for (const auto &h : std::as_const(hit))
            d.m_damagedKeys << h.second;
    }
    return d;
}

QString Document::text(const QString &key, const QString &defaultValue) const
{
    const auto it = m_index.constFind(key);
    return it == m_index.cend() ? defaultValue : m_text.mid(it->start, it->length);
}

} // namespace zx::projectfile
