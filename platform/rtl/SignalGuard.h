#pragma once
// A handler connected to a Qt signal runs inside the application's exception
// boundary: no exception may unwind through Qt's signal delivery (Qt does not
// support it; the sender's state is left half-done). Every connection whose
// handler is ours wraps it:
//   connect(button, &QPushButton::clicked, this, Guarded([this] { save(); }));
//   connect(action, &QAction::triggered, this, Guarded(this, &TForm::print));
// Like Qt, the wrapper passes the handler as many of the signal's leading
// arguments as it takes. What escapes goes to HandleSignalException.
// A CTest check (cmake/GuardedConnects.py) finds connections that bypass it.

#include "LibraryServices.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

struct TSignalGuardServices {
    // The application's exception boundary (the error dialog); empty: the
    // exception is rethrown to the sender, as without the wrapper.
    std::function<void(std::exception_ptr)> handleException;

    template <class F>
    void forEachMember(F &&f) const
    {
        f("handleException", bool(handleException));
    }
};
static_assert(sizeof(TSignalGuardServices) == 1 * sizeof(std::function<void()>), "list a new member in forEachMember");

// Hands an exception that escaped a signal handler to the boundary.
void HandleSignalException(std::exception_ptr e);

namespace signal_guard_detail {
template <class F, class Tuple, class Seq>
struct PrefixInvocable;
template <class F, class Tuple, std::size_t... I>
struct PrefixInvocable<F, Tuple, std::index_sequence<I...>>
    : std::is_invocable<F &, std::tuple_element_t<I, Tuple>...> {};

template <class F, class Tuple, std::size_t... I>
void callWith(F &f, Tuple &args, std::index_sequence<I...>)
{
    std::invoke(f, std::get<I>(args)...);
}

// Calls f with the longest leading part of args it accepts.
template <std::size_t N, class F, class Tuple>
void callLeading(F &f, Tuple &args)
{
    if constexpr (PrefixInvocable<F, Tuple, std::make_index_sequence<N>>::value) {
        callWith(f, args, std::make_index_sequence<N>());
    } else {
        static_assert(N > 0, "the handler cannot be called with the signal's arguments");
        if constexpr (N > 0) callLeading<N - 1>(f, args);
    }
}
} // namespace signal_guard_detail

// The handler f, run inside the exception boundary.
template <class F>
auto Guarded(F &&f)
{
    return [f = std::forward<F>(f)](auto &&...args) mutable -> void {
        try {
            auto all = std::forward_as_tuple(args...);
            signal_guard_detail::callLeading<sizeof...(args)>(f, all);
        } catch (...) {
            HandleSignalException(std::current_exception());
        }
    };
}

// The member function of object, run inside the exception boundary.
template <class T, class M>
auto Guarded(T *object, M member)
{
    static_assert(std::is_member_function_pointer_v<M>, "Guarded(object, &Class::member)");
    return Guarded([object, member](auto &&...args) -> decltype(std::invoke(member, object, args...)) {
        return std::invoke(member, object, args...);
    });
}
