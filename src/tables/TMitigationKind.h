#pragma once

#include <QString>

#include <optional>

// What a mitigation table holds: drift deposition by distance, nozzle classes or filter strips.
enum class TMitigationKind { Drift, Nozzle, Strip };

namespace TMitigationKinds {
// The words stored in MITIGATIONTABLES.KIND: "drift", "nozzle", "strip".
QString Word(TMitigationKind aKind);
std::optional<TMitigationKind> Of(const QString& aWord);
}  // namespace TMitigationKinds
