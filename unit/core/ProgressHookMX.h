#pragma once
// The progress window of long operations in the non-visual layer. The visual
// layer's factory comes through the core's services; without one the
// operations run without a window.

#include <QString>
#include <memory>

class TProgressMX {
public:
    virtual ~TProgressMX() = default;
    // Sets the maximum and starts again from 0.
    virtual void SetMax(int max) = 0;
    // Changes the text above the gauge.
    virtual void SetText(const QString &text) = 0;
    // One step on, letting the window repaint; false when the user cancelled.
    virtual bool Step() = 0;
};

// A window from the installed factory, or one that shows nothing.
std::unique_ptr<TProgressMX> CreateProgressMX(int max, const QString &text, const QString &caption, bool showStorno);
