#include "settings/WindowPosition.h"

#include "files/AtomicFile.h"
#include "text/LeadingNumber.h"

#include <algorithm>
#include <cmath>
#include <limits>

qint32 directiveNumber(QStringView field)
{
    // Reads the longest leading decimal number, as "12", "-3", "7.9" or "12px" (12).
    const std::optional<double> value = leadingNumber(field, {.anyWhiteSpace = false, .exponent = false});
    if (!value || !std::isfinite(*value)) {
        return 0;
    }
    constexpr double lowest = std::numeric_limits<qint32>::min();
    constexpr double highest = std::numeric_limits<qint32>::max();
    return static_cast<qint32>(std::clamp(std::trunc(*value), lowest, highest));
}

WindowPosition LoadWindowPosition(const QString& path, QList<directiveClass>& directives)
{
    if (directives.isEmpty()) {
        directives.append(directiveClass{}); // slot 0 stays empty
    }
    if (!ReadDirectives(path, directives)) {
        return defaultWindowPosition;
    }
    WindowPosition position;
    for (qsizetype i = 1; i < directives.size(); ++i) {
        const directiveClass& d = directives.at(i);
        if (d.name.compare(u"Window1Position", Qt::CaseInsensitive) != 0) {
            continue;
        }
        const QList<QStringView> fields = QStringView(d.text).split(u',');
        auto field = [&](int k) { return k < fields.size() ? directiveNumber(fields.at(k)) : 0; };
        position = {field(0), field(1), field(2), field(3)};
    }
    return position;
}

bool titleBarOnScreen(const WindowPosition& position, int menuBarHeight, const QList<QRect>& screens)
{
    // Computed wide so that no stored number can overflow.
    const qint64 left = position.left;
    const qint64 right = left + std::max<qint64>(position.width, 1);
    const qint64 bottom = position.top;
    const qint64 top = bottom - menuBarHeight - titleBarHeight;
    for (const QRect& screen : screens) {
        const qint64 screenRight = qint64(screen.x()) + screen.width();
        const qint64 screenBottom = qint64(screen.y()) + screen.height();
        if (left < screenRight && right > screen.x() && top < screenBottom && bottom > screen.y()) {
            return true;
        }
    }
    return false;
}

QPoint contentTopLeftOnScreen(const QRect& available, int menuBarHeight)
{
    return available.topLeft() + QPoint(0, menuBarHeight + titleBarHeight);
}

bool SaveWindowPosition(const QString& path, const WindowPosition& position)
{
    // The settings file is ours: a link at its name is replaced, never written through.
    AtomicFile file(path, AtomicFile::Links::Replace);
    if (!file.open()) {
        return false;
    }
    const QByteArray line = "#Window1Position " + QByteArray::number(position.top) + ',' +
                            QByteArray::number(position.left) + ',' + QByteArray::number(position.width) +
                            ',' + QByteArray::number(position.height) + '\n';
    return file.write(line) && file.commit();
}
