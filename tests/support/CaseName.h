#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string>

// The name of one case of a parameterised suite: its position and a short
// form of its description, so that test names are readable, unique and the
// same in every run. Test names hold only letters, digits and underscores.
inline std::string CaseName(std::size_t aIndex, const std::string& aDescription)
{
    std::string name = std::to_string(aIndex);
    bool gap = true;
    for (const char c : aDescription) {
        if (name.size() >= 48) break;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (plain) {
            if (gap) name += '_';
            name += c;
        }
        gap = !plain;
    }
    return name;
}
inline std::string CaseName(std::size_t aIndex, const char* aDescription)
{
    return CaseName(aIndex, std::string(aDescription ? aDescription : ""));
}
inline std::string CaseName(std::size_t aIndex, const QString& aDescription)
{
    return CaseName(aIndex, aDescription.toStdString());
}
inline std::string CaseName(std::size_t aIndex, const QByteArray& aDescription)
{
    return CaseName(aIndex, aDescription.toStdString());
}
