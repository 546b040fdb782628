/*
 * Gives long operations a progress object that is never null, window or not.
 */
#include "ProgressHookMX.h"

#include "CoreServices.h"

namespace {

class SilentProgress : public TProgressMX {
public:
    void SetMax(int) override {}
    void SetText(const QString &) override {}
    // True means not cancelled, so an operation without a window runs on.
    bool Step() override { return true; }
};

} // namespace

std::unique_ptr<TProgressMX> CreateProgressMX(int max, const QString &text, const QString &caption, bool showStorno)
{
    if (const auto &window = CoreServices().progressWindow)
        if (std::unique_ptr<TProgressMX> p = window(max, text, caption, showStorno)) return p;
    return std::make_unique<SilentProgress>();
}
