#pragma once
// A control's last two pictures and what each was drawn from: a repaint with nothing changed
// (an exposure, a neighbour's focus moving) and a look that goes and comes back (the hover
// going on and off) only copy.
#include <utility>

#include "services/gdi_win.h"

namespace moban::skin {

template <class Look> struct KeptPictures {
    struct Picture {
        BackBuffer image;
        Look look;
        bool valid = false;
        unsigned lastUse = 0;
    };
    Picture pictures[2];
    unsigned uses = 0;

    // Whatever they were drawn over changed (the window's background, a container's panel).
    void Forget() {
        for (Picture& p : pictures)
            p.valid = false;
    }
    // The picture drawn for `look`: a kept one, or the one used longest ago drawn again with
    // draw(image, look). Null when none could be made.
    template <class Draw> Picture* For(Look&& look, Draw draw) {
        Picture* chosen = nullptr;
        for (Picture& p : pictures)
            if (p.valid && p.look == look) chosen = &p;
        if (!chosen) {
            chosen = pictures[0].lastUse <= pictures[1].lastUse ? &pictures[0] : &pictures[1];
            draw(chosen->image, look);
            chosen->look = std::move(look);
            chosen->valid = static_cast<bool>(chosen->image);
        }
        chosen->lastUse = ++uses;
        return chosen->valid ? chosen : nullptr;
    }
};

} // namespace moban::skin
