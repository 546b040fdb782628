#pragma once
// Clean-up that runs when a scope ends, in place of catch-all blocks that
// clean up and rethrow:
//   const auto restore = OnScopeExit([&] { ... });    // however the scope ends
//   const auto undo = OnScopeFailure([&] { ... });    // only when an exception leaves it
// A clean-up that fails while an exception is already leaving the scope is
// dropped, so the first failure is the one the caller sees; on a normal exit
// its failure propagates like any other.

#include <exception>
#include <utility>

// Runs a scope's clean-up from a guard's destructor: a failure is dropped when
// an exception is leaving the scope (more uncaught now than when the guard
// began); otherwise the clean-up runs only when asked to run on a normal exit.
template <class F>
void RunScopeCleanup(int uncaughtAtStart, bool onNormalExit, F &&cleanup)
{
    if (std::uncaught_exceptions() > uncaughtAtStart) {
        try {
            cleanup();
        } catch (...) {
        }
    } else if (onNormalExit) {
        cleanup();
    }
}

template <class F, bool OnlyOnFailure>
class [[nodiscard]] ScopeGuard {
public:
    explicit ScopeGuard(F f) : m_f(std::move(f)), m_uncaught(std::uncaught_exceptions()) {}
    ScopeGuard(ScopeGuard &&other) noexcept
        : m_f(std::move(other.m_f)), m_uncaught(other.m_uncaught), m_active(std::exchange(other.m_active, false))
    {
    }
    ScopeGuard(const ScopeGuard &) = delete;
    ScopeGuard &operator=(const ScopeGuard &) = delete;
    ~ScopeGuard() noexcept(false)
    {
        if (m_active) RunScopeCleanup(m_uncaught, !OnlyOnFailure, m_f);
    }
    // The clean-up is no longer needed.
    void dismiss() { m_active = false; }

private:
    F m_f;
    int m_uncaught;
    bool m_active = true;
};

template <class F>
ScopeGuard<F, false> OnScopeExit(F f)
{
    return ScopeGuard<F, false>(std::move(f));
}

template <class F>
ScopeGuard<F, true> OnScopeFailure(F f)
{
    return ScopeGuard<F, true>(std::move(f));
}
