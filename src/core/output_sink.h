#pragma once

// Where the live verse goes: a projector screen, the NDI stream, and later a
// stage display or a preview. The session composes one slide per sink and
// hands it over; how it reaches pixels is the sink's business.

#include "settings.h"
#include "slide.h"

namespace versalume {

class OutputSink {
public:
    virtual ~OutputSink() = default;

    // Which texts this sink shows and in which order.
    virtual ScreenConfig config() const = 0;
    // How its slides are dressed: as on a projector, or as the stream.
    virtual OutputKind kind() const { return OutputKind::Screen; }
    // Called once before the first slide when the session goes on air from
    // nothing on screen.
    virtual void begin_live() {}
    // Shows the slide; a sink that was not on air goes on air, unless it is
    // waiting for a monitor that went away (it then keeps the slide for when
    // the monitor returns).
    virtual void show_live(const Slide& slide) = 0;
    // Takes the slide off air at once; never fails.
    virtual void release() = 0;
    // Holds the audience's screen: visible, or waiting for its monitor with
    // the live verse. A sink with no screen of its own (the stream) says no.
    virtual bool on_screen() const = 0;

    // Whether every text of `slide` reads at min_pct of this output's height
    // at the least: a passage is split into pages until each page does. A
    // sink without a size of its own takes any slide.
    virtual bool readable(const Slide& slide, double min_pct) const
    {
        Q_UNUSED(slide);
        Q_UNUSED(min_pct);
        return true;
    }
    // How long the next change of slide or release fades, in ms; 0 cuts.
    virtual void set_transition(int ms) { Q_UNUSED(ms); }
    // Ends a fade under way at once, in its final state (a release fading
    // out is then hidden). Nothing when none runs.
    virtual void settle() {}
};

} // namespace versalume
