#include "project/ProjectFile.h"

#include "app/loadtexts.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "platform/ansi.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>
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
    out.reserve(m_body.size() + 32);
    out.append("<VaDuv>\r\n");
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

// ---- reading ----------------------------------------------------------------
QString decodeFileText(const QByteArray &bytes)
{
    const auto startsWith = [&](std::initializer_list<unsigned char> b) {
        if (bytes.size() < qsizetype(b.size()))
            return false;
        int i = 0;
        for (unsigned char c : b)
            if (static_cast<unsigned char>(bytes[i++]) != c)
                return false;
        return true;
    };
    if (startsWith({0xEF, 0xBB, 0xBF}))
        return QString::fromUtf8(bytes.mid(3));
    if (startsWith({0xFF, 0xFE}) || startsWith({'<', 0x00})) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return QString(d(startsWith({0xFF, 0xFE}) ? bytes.mid(2) : bytes));
    }
    if (startsWith({0xFE, 0xFF}) || startsWith({0x00, '<'})) {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return QString(d(startsWith({0xFE, 0xFF}) ? bytes.mid(2) : bytes));
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString s = utf8(bytes);
    if (!utf8.hasError())
        return s;
    return zx::ansi::decode(bytes); // a file from a system that wrote its code page
}

QString invalidValueLine(const QString &key, const QString &text, const QString &dflt)
{
    return Text(ptext::ValueNotValid).arg(key, shownValue(text), dflt.isEmpty() ? QStringLiteral("0") : dflt);
}

QString shownValue(const QString &text)
{
    if (text.size() <= ShownValueLength)
        return text;
    qsizetype head = ShownValueLength;
    if (text.at(head - 1).isHighSurrogate())
        --head; // a character outside the basic plane is not split
    return text.left(head) + u'…';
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
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        Document d;
        d.m_reason = path.isEmpty() || !QFileInfo::exists(path) ? ptext::FileMissing : ptext::FileUnreadable;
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
    QString text = decodeFileText(bytes);
    // The text is decoded already: an encoding named by a declaration must
    // not be applied a second time.
    if (text.startsWith(QLatin1String("<?xml"))) {
        const int end = text.indexOf(QLatin1String("?>"));
        if (end > 0)
            text.remove(0, end + 2);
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
    if (xml.hasError() || d.m_root.isEmpty()) {
        if (xml.hasError()) {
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
    return d;
}

QString Document::text(const QString &key, const QString &defaultValue) const
{
    const auto it = m_index.constFind(key);
    return it == m_index.cend() ? defaultValue : m_text.mid(it->start, it->length);
}

} // namespace zx::projectfile
