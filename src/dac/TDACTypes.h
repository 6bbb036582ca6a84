#pragma once

#include "NullValues.h"

// Shared types of the data access framework.

enum TDACFieldOrigin { foPersistent, foView, foExpression, foInternalID, foClientCalculated };
enum TrsStatus { rssInActive, rssActiveEmpty, rssActiveNotEmpty };
enum TLocateMethod { lmLinear, lmDictionary };
enum TOpenMode { omReplace, omEmpty, omAdd };
enum TDACItemState { isUnknown, isBrowse, isEdited, isInserted, isDeleted };

// Column kinds of the table classes; Boolean columns hold the server's true
// and false texts and are ftString in the definitions.
enum TFieldType { ftUnknown, ftString, ftInteger, ftFloat, ftDateTime, ftLargeint, ftBoolean, ftMemo };

inline constexpr int InvalidIndex = -1;
inline constexpr bool IsInvalidIndex(int aIndex) { return aIndex == InvalidIndex; }
