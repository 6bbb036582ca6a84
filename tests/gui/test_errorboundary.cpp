// What a handler of an event lets out is shown by the windowed program's
// application as an error, and the event loop goes on with the next event.
#include "Exceptions.h"
#include "ScriptedDialogs.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

struct TThrown {
    const char* Name;
    std::function<void()> Throw;
    const char* Shown;
};

TEST(ErrorBoundary, WhatAnEventHandlerThrowsIsShownAndTheLoopGoesOn)
{
    const TThrown cases[] = {
        {"the project's error", [] { throw EDACStateValueError(QStringLiteral("Run 3 is locked")); }, "Run 3 is locked"},
        {"an assertion names its place", [] { KAVELO_ASSERT(false, QStringLiteral("No grid")); }, "test_errorboundary.cpp"},
        {"a library's error", [] { throw std::runtime_error("bad_alloc of a library"); }, "bad_alloc of a library"},
        {"anything else", [] { throw 42; }, "An error of an unknown kind was raised."},
    };
    for (const TThrown& c : cases) {
        SCOPED_TRACE(c.Name);
        TScriptedDialogs dialogs;
        TScopedDialogs installed(dialogs);
        dialogs.Expect("error", QString::fromUtf8(c.Shown));
        bool later = false;
        QTimer::singleShot(0, qApp, c.Throw);
        QTimer::singleShot(0, qApp, [&] { later = true; });
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_TRUE(later) << "the event after the failed one was not handled";
    }
}

}  // namespace
