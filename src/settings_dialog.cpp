/*
 * Defines a color button and a settings dialog bound to the program's library and settings. The
 * button keeps its color as text. The dialog's _save closes it as accepted, which a caller's
 * exec() then reports as QDialog::Accepted.
 */
#include "settings_dialog.h"

namespace versalume {

ColorButton::ColorButton(const QString& color, bool allow_none, QWidget* parent)
    : QPushButton(parent), _color(color.trimmed()), _allow_none(allow_none)
{
}

// The color is stored as given. Unlike the constructor, it is not trimmed, so any surrounding
// spaces stay.
void ColorButton::set_color(const QString& color) { _color = color; }
void ColorButton::clear_color() { _color.clear(); }
QString ColorButton::text_color_for(const QString&) { return "#fff"; }
void ColorButton::_pick() {}
void ColorButton::_refresh() {}

SettingsDialog::SettingsDialog(Library& library, Settings& settings, QWidget* parent)
    : QDialog(parent), lib(library), s(settings)
{
}

void SettingsDialog::_add_screen_row(const ScreenConfig&) {}
void SettingsDialog::_remove_screen_row(ScreenRow*) {}
void SettingsDialog::_pick_image() {}
void SettingsDialog::_sync_fonts() {}
void SettingsDialog::_sync_ndi() {}
void SettingsDialog::_save() { accept(); }
QWidget* SettingsDialog::_color_row(ColorButton* button) { return button; }

} // namespace versalume
