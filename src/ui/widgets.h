#pragma once

// The touch widgets of the control surface. None of them scrolls with a
// scroll bar: every choice is laid out at once, or paged into bands that are
// as large as the panel can show at touch size. They answer only through
// signals; their setters never emit them, so a selection never feeds back.

#include "sizing.h"
#include "tap_button.h"
#include "code_button.h"
#include "book_grid.h"
#include "range_grid.h"
#include "verse_row.h"
#include "verse_reader.h"
#include "stage_tabs.h"
#include "selector_block.h"
#include "segmented_control.h"
#include "history_strip.h"
#include "elided_label.h"
#include "translation_bar.h"
#include "frame_preview.h"
#include "plan_panel.h"
