#include "ui/windows/HelpText.h"

#include <QFile>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>

// The resource lives in a static library: it must be registered by name, outside any namespace.
static void initHelpResources()
{
    Q_INIT_RESOURCE(help);
}

namespace {
QString readResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

QString resourcePath(const char* name)
{
    initHelpResources();
    return QStringLiteral(":/help/") + QLatin1String(name);
}
} // namespace

QString helpText()
{
    return readResource(resourcePath("HelpText.txt"));
}

QList<HelpStyleRun> helpStyleRuns()
{
    return parseHelpStyleRuns(readResource(resourcePath("HelpStyleRuns.txt")));
}

QList<HelpStyleRun> parseHelpStyleRuns(const QString& data)
{
    QList<HelpStyleRun> runs;
    const QStringList lines = data.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0) {
            continue;
        }
        const QStringList rgb = line.left(tab).split(QLatin1Char(','));
        if (rgb.size() != 3) {
            continue;
        }
        const QColor colour(rgb.at(0).trimmed().toInt(), rgb.at(1).trimmed().toInt(),
                            rgb.at(2).trimmed().toInt());
        const QString text = line.mid(tab + 1);
        if (colour.isValid() && !text.isEmpty()) {
            runs.append({text, colour});
        }
    }
    return runs;
}

QList<PlacedStyleRun> placeStyleRuns(const QString& text, const QList<HelpStyleRun>& runs)
{
    QList<PlacedStyleRun> placed;
    qsizetype from = 0;
    for (const HelpStyleRun& run : runs) {
        const qsizetype at = text.indexOf(run.text, from);
        if (at < 0) {
            continue;
        }
        placed.append({static_cast<int>(at), static_cast<int>(run.text.size()), run.colour});
        from = at + run.text.size();
    }
    return placed;
}

void applyStyleRuns(QTextDocument& document, const QList<PlacedStyleRun>& runs)
{
    for (const PlacedStyleRun& run : runs) {
        QTextCursor cursor(&document);
        cursor.setPosition(run.start);
        cursor.setPosition(run.start + run.length, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setFontWeight(QFont::Bold);
        format.setForeground(run.colour);
        cursor.mergeCharFormat(format);
    }
}

int characterCount(QStringView text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate())) {
            ++count;
        }
    }
    return count;
}
