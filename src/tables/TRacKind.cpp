/*
 * Maps each RAC kind to its stored word and back, and names the unit of its values.
 */
#include "TRacKind.h"

namespace TRacKinds {

QString Word(TRacKind aKind)
{
    switch (aKind) {
    case TRacKind::Acute: return QStringLiteral("acute");
    case TRacKind::Chronic: return QStringLiteral("chronic");
    case TRacKind::Sediment: return QStringLiteral("sediment");
    }
    return {};
}

QStringList Words()
{
    return {Word(TRacKind::Acute), Word(TRacKind::Chronic), Word(TRacKind::Sediment)};
}

std::optional<TRacKind> Of(const QString& aWord)
{
    // The comparison is exact, so "Acute" finds no kind and gives std::nullopt.
    for (const TRacKind kind : {TRacKind::Acute, TRacKind::Chronic, TRacKind::Sediment})
        if (Word(kind) == aWord) return kind;
    return std::nullopt;
}

QString Unit(TRacKind aKind)
{
    // Every kind except sediment is a concentration in water.
    return aKind == TRacKind::Sediment ? QStringLiteral("µg/kg") : QStringLiteral("µg/L");
}

}  // namespace TRacKinds
