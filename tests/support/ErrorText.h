#pragma once
// What an action raised, as the tests compare it.

#include <QString>
#include <functional>

// "ClassName: message" of the Exception the action raised; empty when it raised none.
QString errorOf(const std::function<void()> &action);
