#include "ProgressHookMX.h"

namespace {

class SilentProgress : public TProgressMX {
public:
    void SetMax(int) override {}
    void SetText(const QString &) override {}
    bool Step() override { return true; }
};

TProgressFactoryMX &factory()
{
    static TProgressFactoryMX f;
    return f;
}

} // namespace

void SetProgressFactoryMX(TProgressFactoryMX f) { factory() = std::move(f); }

std::unique_ptr<TProgressMX> CreateProgressMX(int max, const QString &text, const QString &caption, bool showStorno)
{
    if (factory())
        if (std::unique_ptr<TProgressMX> p = factory()(max, text, caption, showStorno)) return p;
    return std::make_unique<SilentProgress>();
}
