#include "Suggestion.h"

#include <QVector>

#include <algorithm>

namespace {

constexpr int farthestSuggestion = 2;

// Letters changed, added, left out, or two neighbours swapped, to turn a into b.
int editDistance(const QString &a, const QString &b)
{
    const int rows = a.size() + 1;
    const int columns = b.size() + 1;
    QVector<int> cost(rows * columns);
    const auto at = [&](int i, int j) -> int & { return cost[i * columns + j]; };
    for (int i = 0; i < rows; ++i)
        at(i, 0) = i;
    for (int j = 0; j < columns; ++j)
        at(0, j) = j;
    for (int i = 1; i < rows; ++i) {
        for (int j = 1; j < columns; ++j) {
            const int changed = a.at(i - 1) == b.at(j - 1) ? 0 : 1;
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + changed});
            if (i > 1 && j > 1 && a.at(i - 1) == b.at(j - 2) && a.at(i - 2) == b.at(j - 1))
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
        }
    }
    return at(rows - 1, columns - 1);
}

} // namespace

QString didYouMean(const QString &word, const QStringList &known)
{
    QString nearest;
    int nearestDistance = farthestSuggestion + 1;
    for (const QString &candidate : known) {
        const int distance = editDistance(word.toLower(), candidate.toLower());
        // A word of two letters is near to anything; it must keep one of its own.
        if (distance < nearestDistance && distance < word.size()) {
            nearest = candidate;
            nearestDistance = distance;
        }
    }
    return nearest.isEmpty() ? QString() : QStringLiteral(" Did you mean \"%1\"?").arg(nearest);
}
