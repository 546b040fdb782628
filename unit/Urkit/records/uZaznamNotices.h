#pragma once
// Where record classes keep their central notification settings: a memo
// field of the framework data module, which fills this hook at start-up.

#include <functional>

class Field;

void SetUrUpznNasCentralField(std::function<Field *()> field);
