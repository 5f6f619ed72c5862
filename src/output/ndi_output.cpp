#include "ndi_output.h"

#include "glyph_cache.h"
#include "ndi_out.h"

namespace versalume {

NdiOutput::NdiOutput(NdiSender& sender, std::shared_ptr<GlyphCache> glyphs)
    : sender_(sender), renderer_(std::move(glyphs))
{
}

QImage NdiOutput::frame()
{
    return renderer_.render(slide_, size_);
}

void NdiOutput::begin_live()
{
    sender_.restart();
}

void NdiOutput::show_live(const Slide& slide)
{
    slide_ = slide;
    const QImage image = frame();
    // Only a freshly painted frame is handed over; the sender keeps sending
    // the one it has.
    if (renderer_.painted())
        sender_.set_frame(image);
}

void NdiOutput::release()
{
    sender_.stop();
}

} // namespace versalume
