#pragma once

#include "DelphiFormat.h"
#include "Exceptions.h"

#include <utility>

// The process-wide object contract: CreateSingleton, GetSingleton,
// DestroySingleton and Created, with the system's four messages.
// T derives from TSingleton<T>, keeps its constructor and destructor private,
// befriends TSingleton<T> and declares
// `static constexpr const char* SingletonClassName = "TName";`.
template <class T>
class TSingleton {
public:
    template <class... Args>
    static T& CreateSingleton(Args&&... args)
    {
        if (Instance())
            throw Exception(Format("Error: Object already created, use %s.GetSingleton.", {Name()}));
        Creating() = true;
        try {
            Instance() = new T(std::forward<Args>(args)...);
        } catch (...) {
            Creating() = false;
            throw;
        }
        Creating() = false;
        return *Instance();
    }

    static T& GetSingleton()
    {
        if (!Instance())
            throw Exception(Format("Error: Object not created, use %s.CreateSingleton.", {Name()}));
        return *Instance();
    }

    static void DestroySingleton()
    {
        T* instance = Instance();
        Instance() = nullptr;
        delete instance;
    }
    static bool Created() { return Instance() != nullptr; }

    // Freeing the object past the contract is refused; DestroySingleton does it.
    void Destroy()
    {
        throw Exception(Format("Error: Do not use %s.Destroy, this would destroy the singleton object, use %s.DestroySingleton !",
                               {Name(), Name()}));
    }

    TSingleton(const TSingleton&) = delete;
    TSingleton& operator=(const TSingleton&) = delete;

protected:
    TSingleton()
    {
        if (!Creating())
            throw Exception(Format("Error: Do not use %s.Create, use %s.CreateSingleton.", {Name(), Name()}));
    }
    virtual ~TSingleton() = default;

private:
    static QString Name() { return QString::fromLatin1(T::SingletonClassName); }
    static T*& Instance()
    {
        static T* instance = nullptr;
        return instance;
    }
    static bool& Creating()
    {
        static bool creating = false;
        return creating;
    }
};
