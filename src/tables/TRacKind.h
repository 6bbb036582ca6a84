#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What a regulatory acceptable concentration is compared with: the water's global maximum
// (acute), the water's largest time-weighted average over a window (chronic) or the sediment's
// content, its maximum or a time-weighted average (sediment).
enum class TRacKind { Acute, Chronic, Sediment };

namespace TRacKinds {
// The words stored in RACS.KIND: "acute", "chronic", "sediment".
QString Word(TRacKind aKind);
QStringList Words();
std::optional<TRacKind> Of(const QString& aWord);
// The unit of the values of that kind: "µg/L" for water, "µg/kg" for sediment.
QString Unit(TRacKind aKind);
}  // namespace TRacKinds
