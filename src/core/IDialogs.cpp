#include "IDialogs.h"

#include "Exceptions.h"

namespace {
IDialogs* gDialogs = nullptr;
}  // namespace

IDialogs& Dialogs()
{
    KAVELO_ASSERT(gDialogs != nullptr, QStringLiteral("No dialog interface installed"));
    return *gDialogs;
}

IDialogs* SetDialogs(IDialogs* aDialogs)
{
    IDialogs* previous = gDialogs;
    gDialogs = aDialogs;
    return previous;
}
