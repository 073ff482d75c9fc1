#include "WindowsNames.h"

#include <QStringList>

namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// "\\.\", "\\?\" or "\??\": the start of a path that Windows hands on without
// reading it as a file name; empty for any other path.
QString namespacePrefix(const QString &path)
{
    if (path.size() < 4 || !isSeparator(path.at(0)) || !isSeparator(path.at(3)))
        return {};
    const bool local = isSeparator(path.at(1)) &&
                       (path.at(2) == QLatin1Char('.') || path.at(2) == QLatin1Char('?'));
    return local || path.mid(1, 2) == QLatin1String("??") ? path.left(4) : QString();
}

// After "\\?\" a drive ("C:\...") or a share ("UNC\...") is still the file namespace.
bool isFileNamespace(const QString &rest)
{
    const bool drive = rest.size() >= 3 && rest.at(0).isLetter() &&
                       rest.at(1) == QLatin1Char(':') && isSeparator(rest.at(2));
    return drive || (rest.size() >= 4 &&
                     rest.left(3).compare(QLatin1String("UNC"), Qt::CaseInsensitive) == 0 &&
                     isSeparator(rest.at(3)));
}

// The device the last part of path names, in any folder and with any extension
// ("c:\work\com1.txt", "aux "), upper case; empty for an ordinary name.
QString reservedDeviceName(const QString &path)
{
    int start = path.size();
    while (start > 0 && !isSeparator(path.at(start - 1)))
        --start;
    QString name = path.mid(start);
    if (start == 0 && name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        name = name.mid(2); // "C:CON", relative to a drive
    // The name ends at its extension or a stream; trailing spaces are dropped.
    for (int i = 0; i < name.size(); ++i) {
        if (name.at(i) == QLatin1Char('.') || name.at(i) == QLatin1Char(':')) {
            name.truncate(i);
            break;
        }
    }
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    name = name.toUpper();
    static const QStringList plain = {QStringLiteral("CON"),    QStringLiteral("PRN"),
                                      QStringLiteral("AUX"),    QStringLiteral("NUL"),
                                      QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (plain.contains(name))
        return name;
    // COM and LPT with a digit, also the superscript ones.
    const bool numbered = name.size() == 4 && (name.startsWith(QLatin1String("COM")) ||
                                               name.startsWith(QLatin1String("LPT")));
    const QChar digit = numbered ? name.at(3) : QChar();
    if (numbered && ((digit >= QLatin1Char('0') && digit <= QLatin1Char('9')) ||
                     digit == QChar(0xb9) || digit == QChar(0xb2) || digit == QChar(0xb3)))
        return name;
    return {};
}

} // namespace

WindowsName windowsName(const QString &path)
{
    const QString prefix = namespacePrefix(path);
    const QString rest = path.mid(prefix.size());
    if (prefix.isEmpty() || prefix.at(2) == QLatin1Char('.')) {
        if (rest.compare(QLatin1String("NUL"), Qt::CaseInsensitive) == 0)
            return {WindowsName::Kind::NullDevice, {}};
    }
    if (!prefix.isEmpty() && !(prefix.at(2) == QLatin1Char('?') && isFileNamespace(rest)))
        return {WindowsName::Kind::DeviceNamespace, {}};
    const QString device = reservedDeviceName(path);
    if (!device.isEmpty())
        return {WindowsName::Kind::ReservedDevice, device};
    return {};
}
