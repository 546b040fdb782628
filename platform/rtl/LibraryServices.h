#pragma once
// The calls a library makes upward, to layers built above it, go through one
// struct of services per library. The library declares the struct (every
// member a std::function that may be empty); the start-up's wiring installs
// it once; tests replace members for a scope:
//   struct TCoreServices { std::function<void()> flushKeyboardMessages; ... };
//   if (const auto &flush = Services<TCoreServices>().flushKeyboardMessages) flush();
//   InstallServices(services);                        // the wiring
//   ScopedServices<TCoreServices> s; s->member = ...; // a test; restored at scope end
// Calls downward are direct calls, never services.

#include <utility>

template <class S>
S &ServicesSlot()
{
    static S services;
    return services;
}

template <class S>
const S &Services()
{
    return ServicesSlot<S>();
}

template <class S>
void InstallServices(S services)
{
    ServicesSlot<S>() = std::move(services);
}

// The installed services for the object's lifetime, then the ones before.
template <class S>
class [[nodiscard]] ScopedServices {
public:
    ScopedServices() : m_saved(ServicesSlot<S>()) {}
    explicit ScopedServices(S replacement) : m_saved(std::exchange(ServicesSlot<S>(), std::move(replacement))) {}
    ~ScopedServices() { ServicesSlot<S>() = std::move(m_saved); }
    ScopedServices(const ScopedServices &) = delete;
    ScopedServices &operator=(const ScopedServices &) = delete;

    S *operator->() { return &ServicesSlot<S>(); }
    S &operator*() { return ServicesSlot<S>(); }

private:
    S m_saved;
};
