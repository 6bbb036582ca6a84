#pragma once

#include "TBundleManifest.h"

// The identities a bundle records of the programs its results depend on, and of this machine.
namespace TBundleIdentity {

// The model program at aPath: its file name, the version its folder's version file gives, its SHA-256.
TProgramIdentity Model(const QString& aPath);
// The substance plug-in that is loaded; empty when none is.
TProgramIdentity SubstancePlugin();
// The system's name, kernel and processor architecture.
QString OperatingSystem();

}  // namespace TBundleIdentity
