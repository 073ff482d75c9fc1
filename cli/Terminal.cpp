/*
 * Tests standard input and error for a terminal through isatty, renamed for Windows, and asks a
 * yes-or-no question on standard error.
 */
#include "Terminal.h"

#include <QTextStream>

#include <cstdio>
#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

bool standardInputIsTerminal()
{
    return isatty(fileno(stdin)) != 0;
}

bool standardErrorIsTerminal()
{
    return isatty(fileno(stderr)) != 0;
}

bool askYesNo(const QString &question)
{
    std::fputs(qPrintable(question + QStringLiteral(" [y/N] ")), stderr);
    // Flushed so the prompt shows before the read waits.
    std::fflush(stderr);
    QTextStream input(stdin);
    const QString answer = input.readLine().trimmed();
    return answer.compare(QLatin1String("y"), Qt::CaseInsensitive) == 0 ||
           answer.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}
