#include "settings/WindowPosition.h"

#include "text/LeadingNumber.h"

#include <QSaveFile>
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

bool SaveWindowPosition(const QString& path, const WindowPosition& position)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray line = "#Window1Position " + QByteArray::number(position.top) + ',' +
                            QByteArray::number(position.left) + ',' + QByteArray::number(position.width) +
                            ',' + QByteArray::number(position.height) + '\n';
    // The flush is checked here: QSaveFile commits even when writing out its last bytes failed.
    if (file.write(line) != line.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
