/*
 * Maps each mitigation kind to its stored word and back.
 */
#include "TMitigationKind.h"

namespace TMitigationKinds {

QString Word(TMitigationKind aKind)
{
    switch (aKind) {
    case TMitigationKind::Drift: return QStringLiteral("drift");
    case TMitigationKind::Nozzle: return QStringLiteral("nozzle");
    case TMitigationKind::Strip: return QStringLiteral("strip");
    }
    // Reached only for a value outside the three kinds, which gets an empty text.
    return {};
}

// The comparison is exact, so "Drift" finds no kind.
std::optional<TMitigationKind> Of(const QString& aWord)
{
    for (const TMitigationKind kind : {TMitigationKind::Drift, TMitigationKind::Nozzle, TMitigationKind::Strip})
        if (Word(kind) == aWord) return kind;
    return std::nullopt;
}

}  // namespace TMitigationKinds
