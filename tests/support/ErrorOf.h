#pragma once

#include "Exceptions.h"

#include <functional>
#include <string>

// The message of the error aAction raises, or "no error".
inline std::string ErrorOf(const std::function<void()>& aAction)
{
    try {
        aAction();
    } catch (const Exception& e) {
        return e.Message().toStdString();
    }
    return "no error";
}
